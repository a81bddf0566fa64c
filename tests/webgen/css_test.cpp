// Style classes: class names of text styles, the numbered and area classes,
// padding-background classes, font families and the style sheet.
#include <cstring>
#include <string>

#include "webgen/web_css.h"
#include "webgen/web_paths.h"
#include "project/picture.h"
#include "project/project.h"
#include "webgen_fixture.h"

namespace {

// Tests here call the registry directly and look at its fields, so they depend on its layout as
// well as on its output.
class Css : public WebgenTest {
protected:
    void SetUp() override {
        WebgenTest::SetUp();
        reg = WebCss_Reg();
        ASSERT_EQ(WebCss_Begin(reg, &paged), 0);
        // Picture 2 of the project's list is in use; picture 1 is an empty slot.
        PIC_LIST* pics = nullptr;
        Pic_NewList(&pics, 2, 0);
        ASSERT_NE(pics, nullptr);
        // The list goes into the project because the background image call is given only a picture
        // number and no list.
        Proj_Get()->slot[PS_PICTURES] = pics;
        PICTURE* p = Pic_Get(pics, 2);
        p->flags = PIC_USED | PIC_LINKED;
        char* name = nullptr;
        // The name has a folder and a blank, so the image test can show that the folder is dropped
        // and the blank becomes %20.
        Util().ShoStrCpy(&name, "C:\\pics\\My Logo.gif");
        p->name = name;
    }
    // Pic_FreeList is given a local copy of the pointer, so the slot must be cleared by hand. This
    // comes before the base TearDown, which would otherwise run while the project still points at
    // the freed list.
    void TearDown() override {
        auto* pics = static_cast<PIC_LIST*>(Proj_Get()->slot[PS_PICTURES]);
        Pic_FreeList(&pics);
        Proj_Get()->slot[PS_PICTURES] = nullptr;
        WebgenTest::TearDown();
    }
    // Opens the class span of style n and gives the class name it made.
    std::string Open(int n) {
        // The tag in this buffer is thrown away; the call is made so that the registry gives the
        // style its class name. The span is not closed afterwards.
        char buf[100];
        WEB_OUTCUR cur{buf, sizeof buf, 0, 0};
        EXPECT_EQ(WebCss_SpanOpen(reg, n, &cur, "\""), 0);
        return WebCss_StyleSlot(reg, n);
    }
    // Callers pass the registering call and the buffer it fills as two arguments of one call. That
    // works in either order of evaluation, since out is only a pointer and its text is read in
    // here, after both are done.
    std::string Attr(int rc, const char* out) {
        EXPECT_EQ(rc, 0);
        return out;
    }
    // Writing the sheet also empties the registry. A test that wants to register more classes
    // afterwards must call WebCss_Begin again. The file is closed before it is read back.
    std::string Sheet() {
        const std::string path = dir + "s.css";
        WEB_OUT* out = nullptr;
        EXPECT_EQ(WebOut_Open(path.c_str(), &out), 0);
        EXPECT_EQ(WebCss_WriteStyleSheet(reg, out), 0);
        EXPECT_EQ(WebOut_Close(&out), 0);
        return ReadFile(path);
    }

    WEB_CSS_REG* reg = nullptr;
    // Shared by the attribute calls of a test, so its text must be checked before the next call
    // overwrites it.
    char out[WEBCSS_ATTR_SIZE];
};

TEST_F(Css, ClassNamesOfTextStyles) {
    // Letters become lower case and a run of other characters becomes one dash, dropped at the
    // end: "Body (10pt)" gives body-10pt. A name with nothing usable becomes "style". Taken names
    // get a number, so the second question-text ends in -1 and the third in -2. "wxauto-Header" is
    // numbered although no earlier style has that name, because wxauto-header belongs to an area
    // class.
    const char* names[] = {"Question Text", "question-text", "Header",  "Body (10pt)",
                           "wxauto-Header", "???",           "\xC9lan", "Question Text"};
    const char* classes[] = {"question-text",   "question-text-1", "header", "body-10pt",
                             "wxauto-header-1", "style",           "-lan",   "question-text-2"};
    for (int i = 0; i < 8; ++i)
        SetStyle(i + 1, names[i], 5, 240);
    // Names are handed out in the order of opening, so opening the styles in another order would
    // move the numbers.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Open(i + 1), classes[i]) << names[i];
    // Made once per publish: a second opening keeps the name.
    EXPECT_EQ(Open(2), "question-text-1");
    char span[40];
    // Unlike WebCss_SpanOpen this takes a plain buffer and doubles the quotes for use inside an
    // ASP string. It leaves no current style and no open span behind.
    EXPECT_EQ(WebCss_AspSpanOpen(reg, 1, span, sizeof span), 0);
    EXPECT_STREQ(span, "<span class=\"\"question-text\"\">");
    EXPECT_EQ(reg->curStyle, nullptr);
    EXPECT_EQ(reg->spanOpen, 0);
}

TEST_F(Css, SpanOpenRefusals) {
    char buf[20];
    WEB_OUTCUR cur{buf, sizeof buf, 0, 0};
    EXPECT_EQ(WebCss_SpanOpen(reg, 999, &cur, "\""), 0xD011);
    EXPECT_EQ(FirstErr(), std::make_pair(0xD1B9, 0xD011));
    Clear();
    // A cursor without a buffer is refused; it can't be used to ask for the length needed.
    WEB_OUTCUR measure{nullptr, 0, 0, 0};
    EXPECT_EQ(WebCss_SpanOpen(reg, 1, &measure, "\""), 0xD002);
    Clear();
    SetStyle(1, "A rather long style name", 5, 240);
    // The tag would need 39 characters and the room is 10. That gives 1 rather than an error code,
    // and spanOpen stays 0 because no whole tag was written.
    WEB_OUTCUR tight{buf, 10, 0, 0};
    EXPECT_EQ(WebCss_SpanOpen(reg, 1, &tight, "\""), 1);
    EXPECT_EQ(reg->spanOpen, 0);
}

TEST_F(Css, NumberedAndAreaClasses) {
    // A colour class is found again by its colour and its extra properties together. White with
    // null or "" is the same class 1, green is 2, and white with a border rule is 3.
    EXPECT_EQ(Attr(WebCss_BgColorClass(reg, 0xFFFFFF, nullptr, 0, out), out),
              " class=\"bgcolor-1\"");
    EXPECT_EQ(Attr(WebCss_BgColorClass(reg, 0xFFFFFF, "", 0, out), out), " class=\"bgcolor-1\"");
    EXPECT_EQ(Attr(WebCss_BgColorClass(reg, 0x00FF00, nullptr, 0, out), out),
              " class=\"bgcolor-2\"");
    EXPECT_EQ(Attr(WebCss_BgColorClass(reg, 0xFFFFFF, "border: none;", 0, out), out),
              " class=\"bgcolor-3\"");
    EXPECT_EQ(Attr(WebCss_MiscClass(reg, "margin: 0;", 0, out), out), " class=\"misc-1\"");
    // Empty properties give an empty attribute and register nothing, so the count stays at 1.
    EXPECT_EQ(Attr(WebCss_MiscClass(reg, "", 0, out), out), "");
    EXPECT_EQ(reg->miscCount, 1);
    EXPECT_EQ(Attr(WebCss_BgImageClass(reg, 2, 1, nullptr, 0, out), out), " class=\"bgimage-1\"");
    EXPECT_STREQ(reg->bgImages,
                 "background-image: url(My%20Logo.gif); background-attachment: fixed;");
    // Areas: whichever function registered last wins.
    EXPECT_EQ(Attr(WebCss_BgColorClass(reg, 0x0000FF, nullptr, 1, out), out),
              " class=\"wxauto-header\"");
    EXPECT_EQ(Attr(WebCss_MiscClass(reg, "margin: 0;", 1, out), out), " class=\"wxauto-header\"");
    // Areas count from 1 in the calls and from 0 in the array, so area 1 is area[0]. The colour
    // registered just before has been replaced.
    EXPECT_STREQ(reg->area[0], "margin: 0;");
    EXPECT_EQ(Attr(WebCss_MiscClass(reg, "x: y;", 4, out), out), " class=\"wxauto-page-buttons\"");
    // The area colour has a fixed class name and does not use up a number, so the count is still
    // 3.
    EXPECT_EQ(reg->bgColorCount, 3);

    // The list holds two pictures, so 3 is out of range. A refusal also empties out, which still
    // held the page buttons class.
    EXPECT_EQ(WebCss_BgImageClass(reg, 3, 0, nullptr, 0, out), 0xD011);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(FirstErr(), std::make_pair(0xD1C7, 0xD011));
    Clear();
    // Area 4 was accepted above; 5 is refused.
    EXPECT_EQ(WebCss_BgColorClass(reg, 0, nullptr, 5, out), 0xD005);
    Clear();
    // A zeroed registry that never went through WebCss_Begin gives 0xD001, while a null one gives
    // 0xD003.
    WEB_CSS_REG idle{};
    EXPECT_EQ(WebCss_MiscClass(&idle, "a: b;", 0, out), 0xD001);
    Clear();
    EXPECT_EQ(WebCss_MiscClass(nullptr, "a: b;", 0, out), 0xD003);
    Clear();
}

TEST_F(Css, PaddingBackgroundClasses) {
    // Colours hold red in the lowest byte, so 0xFF0000 is blue and is written as #0000FF.
    const uint32_t blue = 0xFF0000;
    // A side of -1 is left out, while 0 is a real padding: {4, 4, 0, -1} gets class 3 and not
    // class 1. A null colour and blue also make different classes. The last case finds class 2
    // again after five newer ones, so the search covers more than the latest entry.
    struct {
        int l, r, t, b;
        const uint32_t* colour;
        int n;
    } cases[] = {
        {4, 4, -1, -1, nullptr, 1}, {4, 4, -1, -1, nullptr, 1}, {4, 4, -1, -1, &blue, 2},
        {4, 4, 0, -1, nullptr, 3},  {1, 2, 3, 4, nullptr, 4},   {1, 2, 3, 4, nullptr, 4},
        {0, 0, 0, 0, nullptr, 5},   {5, 5, 5, 5, nullptr, 6},   {6, 6, 6, 6, &blue, 7},
        {4, 4, -1, -1, &blue, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Attr(WebCss_PadBkgndClass(reg, c.l, c.r, c.t, c.b, c.colour, out), out),
                  " class=\"pad-bkgnd-" + std::to_string(c.n) + "\"");
    EXPECT_EQ(reg->padCount, 7);
    // Colour texts lie 8 bytes apart, so class 2, the second entry, starts at byte 8 and its text
    // is 7 characters long.
    EXPECT_EQ(std::string(reg->padColours + 8, 7), "#0000FF");
}

TEST_F(Css, FontFamiliesAndProperties) {
    // The table below refers to these faces by the numbers 6, 7 and 8, so the test stops if they
    // are numbered otherwise.
    ASSERT_EQ(Util().GetFileFaceNumber("Helvetica", 34, 0), 6);
    ASSERT_EQ(Util().GetFileFaceNumber("Wingdings", 2, 2), 7);
    ASSERT_EQ(Util().GetFileFaceNumber("Palatino", 18, 0), 8);
    // The face leads its own list and related fonts follow, with none after Wingdings. Face 1
    // depends on size too: at 260 Verdana comes first, at 261 it is gone and Tahoma leads.
    struct {
        int face, size;
        const char* family;
    } cases[] = {
        {5, 240, "font-family: Arial,Helvetica,sans-serif; "},
        {6, 240, "font-family: Helvetica,Arial,sans-serif; "},
        {3, 240, "font-family: Times New Roman,Times,serif; "},
        {8, 240, "font-family: Palatino,Times New Roman,Times,serif; "},
        {4, 240, "font-family: Courier New,Courier New; "},
        {7, 240, "font-family: Wingdings; "},
        {1, 260, "font-family: Verdana,Tahoma,sans-serif; "},
        {1, 261, "font-family: Tahoma,sans-serif; "},
        {2, 400, "font-family: Georgia,serif; "},
    };
    for (const auto& c : cases) {
        char family[200] = "";
        const TXSTY_RCD st = Style(c.face, c.size);
        EXPECT_EQ(WebCss_FontFamily(reg, &st, family, sizeof family), 0);
        EXPECT_STREQ(family, c.family) << c.face;
    }
    // Size 300 becomes 20px, which is 15 units to a pixel, and colour 0x336699 becomes #996633
    // because red is the lowest byte.
    SetStyle(1, "S", 5, 300, TXSTY_BOLD | TXSTY_ITALIC | TXSTY_UNDERLINE, 0x336699);
    char props[WEBCSS_PROPS_SIZE];
    EXPECT_EQ(WebCss_StyleProps(reg, 1, props, sizeof props), 0);
    EXPECT_STREQ(props,
                 "font-family: Arial,Helvetica,sans-serif;  font-size: 20px; color: #996633; "
                 "font-weight: bold; font-style: italic; text-decoration: underline;");
    EXPECT_STREQ(Web_ColorHex(0x00ABCDEF), "#EFCDAB");
}

TEST_F(Css, StyleSheetOfASmallRegistry) {
    // A fixed publish stamp keeps the result independent of the time of the run, which a
    // comparison with a golden text needs.
    std::strcpy(Web_PublishStamp, "20240229134506");
    web->infoColour = 0x800000;
    web->errorColour = 0x0000C0;
    web->sideSpace = 12;
    SetStyle(1, "Question Text", 5, 240, TXSTY_BOLD);
    SetStyle(2, "question-text", 3, 200, TXSTY_ITALIC, 0x0000FF);
    SetStyle(3, "Body (10pt)", 4, 300, TXSTY_UNDERLINE);
    SetStyle(4, "Header", 1, 280);
    SetStyle(5, "10th Style", 2, 240);
    // Opening a style is what gives it a class name, so this precedes the writing of the sheet.
    // Styles 1 and 2 reduce to the same name, and style 5 starts with a digit.
    for (int n = 1; n <= 5; ++n)
        Open(n);
    WebCss_MarkCellStyle(reg, 2);
    const uint32_t dark = 0x112233, red = 0x0000FF;
    EXPECT_EQ(WebCss_BgColorClass(reg, 0xFFFFFF, nullptr, 0, out), 0);
    EXPECT_EQ(WebCss_BgColorClass(reg, 0xFFFFFF, "border: none;", 0, out), 0);
    EXPECT_EQ(WebCss_BgImageClass(reg, 2, 0, nullptr, 0, out), 0);
    EXPECT_EQ(WebCss_PadBkgndClass(reg, 4, 4, -1, -1, nullptr, out), 0);
    EXPECT_EQ(WebCss_PadBkgndClass(reg, 2, 3, 4, 5, &dark, out), 0);
    EXPECT_EQ(WebCss_PadBkgndClass(reg, -1, -1, 6, 7, nullptr, out), 0);
    // No padding at all, just a colour, still makes a class.
    EXPECT_EQ(WebCss_PadBkgndClass(reg, -1, -1, -1, -1, &red, out), 0);
    EXPECT_EQ(WebCss_MiscClass(reg, "border: 1px solid red;", 0, out), 0);
    EXPECT_EQ(WebCss_BgColorClass(reg, 0x0000FF, nullptr, 1, out), 0);
    // Area 1 already has a colour, and this replaces it.
    EXPECT_EQ(WebCss_MiscClass(reg, "margin: 0;", 1, out), 0);
    EXPECT_EQ(WebCss_BgColorClass(reg, 0x00FF00, nullptr, 4, out), 0);
    EXPECT_EQ(Sheet(), Golden("style_small.css"));
    // The registry is empty again.
    EXPECT_EQ(reg->slots, nullptr);
    EXPECT_EQ(reg->bgColorCount + reg->padCount + reg->miscCount + reg->bgImageCount, 0);
    EXPECT_EQ(reg->area[0], nullptr);
}

TEST_F(Css, StyleSheetWithoutNamedStylesOrBackgrounds) {
    std::strcpy(Web_PublishStamp, "20240229134506");
    web->infoColour = web->errorColour = 0;
    web->sideSpace = 5;
    // Sheet leaves the registry empty, hence the new WebCss_Begin before the next class is
    // registered.
    EXPECT_EQ(Sheet(), Golden("style_empty.css"));
    // Padding classes alone still make the background section.
    ASSERT_EQ(WebCss_Begin(reg, &paged), 0);
    EXPECT_EQ(WebCss_PadBkgndClass(reg, 4, 4, -1, -1, nullptr, out), 0);
    // Just the two sides that were given appear; those passed as -1 leave no property.
    EXPECT_NE(Sheet().find("edit as desired */\r\n\r\n.pad-bkgnd-1 { padding-left: 4px; "
                           "padding-right: 4px; }\r\n\r\n/* Styles below match"),
              std::string::npos);
}

TEST_F(Css, StyleSheetWithoutAFileStillEmptiesTheRegistry) {
    Open(1);
    EXPECT_EQ(WebCss_MiscClass(reg, "a: b;", 0, out), 0);
    // A null output is accepted and returns 0, so the registry can be released when there is no
    // sheet to write.
    EXPECT_EQ(WebCss_WriteStyleSheet(reg, nullptr), 0);
    EXPECT_EQ(reg->slots, nullptr);
    EXPECT_EQ(reg->miscCount, 0);
    // With doc cleared too, the registry must be begun again before further use.
    EXPECT_EQ(reg->doc, nullptr);
    EXPECT_EQ(reg->curStyle, nullptr);
}

} // namespace
