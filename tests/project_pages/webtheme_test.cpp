// Web survey themes: the reset of theme 0, the header and footer templates,
// the pictures of the web images folder and the button sets.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "appstate/appglob.h"
#include "pages_fixture.h"
#include "project/webtheme.h"

namespace {

namespace fs = std::filesystem;

// The theme tests apply numbered themes to a one-page survey and read the result back from the web
// settings, both logins, the header and footer cells, the document background and text styles 10
// and 11. SetUp creates a temporary folder holding these files and points the program's web images
// option at it. Pictures go through the fixture's picture service, which keeps paths, so a cell's
// picture number can be turned back into a file name. The option and the service are global, and
// TearDown resets both before the folder is removed.
const char* const kFiles[] = {"blue_bar.gif",
                              "silver_bar.gif",
                              "smoky_gray_bg.gif",
                              "smoky_green_bg.gif",
                              "smoky_gray_header_l.gif",
                              "smoky_green_header_l.gif",
                              "smoky_gray_header_r.gif",
                              "smoky_green_header_r.gif",
                              "red-tan-header.gif",
                              "YourLogo.gif",
                              "blue-grey-header.gif",
                              "blue-grey-footer.gif"};

// Adds the images folder to the paged survey, and short accessors for the cells, pictures and
// styles that a theme changes.
class WebThemeTest : public PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        PicList().clear();
        Web_SetPicOps(&kPics);
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/zq_theme_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // The GIF signature alone is enough, because the test picture service stores the path and
        // never opens the file.
        for (const char* f : kFiles)
            std::ofstream(dir + "/" + f) << "GIF89a";
        SetWebImages(dir + "/");
        Paged({1});
        w = d.qstnr->web;
        ASSERT_TRUE(w->header != nullptr);
        ASSERT_TRUE(w->footer != nullptr);
    }
    void TearDown() override {
        Web_SetPicOps(nullptr);
        // The options outlive the test, so the path of the folder about to be removed must not
        // stay in them.
        SetWebImages("");
        fs::remove_all(dir);
        PagesTest::TearDown();
    }
    static void SetWebImages(const std::string& path) {
        // A path longer than the option field is cut to fit and still ends in a null.
        std::snprintf(App_GetOptions()->webImagesDir, sizeof App_GetOptions()->webImagesDir, "%s",
                      path.c_str());
    }
    const TXSTY_RCD* Style(int n) { return TxSty_GetRcd(Styles(), n); }
    // Copies the pointer to cell c, counted from 0, because the packed array may not be aligned
    // for a direct read. The index is not checked.
    static WEB_HDRFTR_CELL* CellOf(const WEB_HDRFTR* h, int c) {
        WEB_HDRFTR_CELL* cell;
        std::memcpy(&cell,
                    reinterpret_cast<const char*>(h) + offsetof(WEB_HDRFTR, cells) +
                        size_t(c) * sizeof cell,
                    sizeof cell);
        return cell;
    }
    // Reads the header pointer at each call, so it stays right if a theme replaces the header.
    WEB_HDRFTR_CELL* Hd(int c) { return CellOf(w->header, c); }
    WEB_HDRFTR_CELL* Ft(int c) { return CellOf(w->footer, c); }
    // Picture numbers count from 1, and a number outside the list gives an empty string. Just the
    // file name is returned, as the folder differs on every run.
    std::string PicOf(const WEB_HDRFTR_CELL* c) {
        int n = c->picture;
        return n >= 1 && n <= int(PicList().size()) ? fs::path(PicList()[n - 1]).filename() : "";
    }

    std::string dir;
    WEB_SETTINGS* w = nullptr;
};

// Numbers below 1 or above 8 give an empty string, not null.
TEST_F(WebThemeTest, Names) {
    struct {
        int n;
        const char* name;
    } cases[] = {
        {0, ""}, {1, "Blue"}, {3, "Smoky Gray"}, {6, "Red-Tan + logo"}, {8, "Blue-Grey + logo"},
        {9, ""}, {-1, ""}};
    for (auto c : cases)
        EXPECT_STREQ(Web_ThemeName(c.n), c.name) << c.n;
}

// The survey is first changed in many places, so a field that the reset skipped would show. The
// first login's button set is the exception: it has to survive.
TEST_F(WebThemeTest, ThemeZeroResetsToANewSurvey) {
    // This is the place Login_ButtonSet reads, as the check for "kept" below shows.
    std::strcpy(reinterpret_cast<char*>(w->login->spare32 + 52), "kept");
    w->flagsB |= 1u << 30;
    w->width = 600;
    w->login->flags |= 0x3F;
    w->login->borderWeight = 4;
    w->login2->textStyle = 9;
    w->header->flags |= 1;
    w->bgColour = 0x123456;
    w->flagsC |= 3u << 13;
    d.ownBackground = 0x10;
    Doc_SetBackgroundKind(&d, 5);
    ASSERT_EQ(Web_ApplyTheme(w, 0, &d, nullptr, nullptr), 0);
    EXPECT_EQ((w->flagsA >> 8) & 3, 1u);
    EXPECT_EQ(w->flagsB & (1u << 30), 0u);
    EXPECT_EQ(w->width, 760);
    EXPECT_EQ(w->sideSpace, 10);
    for (LOGIN_REC* l : {w->login, w->login2}) {
        EXPECT_EQ(l->flags & 0x3F, 0u);
        EXPECT_EQ(l->spaceAbove, -32767);
        EXPECT_EQ(l->textStyle, 3);
        EXPECT_EQ(l->borderWeight, 0);
    }
    // The two logins differ after the reset: the first gets a list of seven texts, the second has
    // none.
    EXPECT_TRUE(w->login2->texts == nullptr);
    ASSERT_TRUE(w->login->texts != nullptr);
    EXPECT_EQ(PACKEDSTR::Count(w->login->texts), 7);
    EXPECT_STREQ(Login_ButtonSet(w->login), "kept");
    EXPECT_EQ(w->header->flags & 3, 0u);
    EXPECT_EQ(w->footer->flags & 3, 0u);
    EXPECT_STREQ(w->header->label, "Completed");
    EXPECT_EQ(w->bgColour, 0xFFFFFFu);
    EXPECT_EQ((w->flagsC >> 13) & 3, 0u);
    EXPECT_EQ(d.ownBackground, 0xFFFFFFu);
    EXPECT_EQ(Doc_BackgroundKind(&d), 1);
    struct {
        int n;
        const char* name;
        int size;
    } styles[] = {{10, "Title", 360}, {11, "Header-Footer", 180}};
    for (auto s : styles) {
        EXPECT_STREQ(Style(s.n)->name, s.name);
        EXPECT_EQ(Style(s.n)->face, 1);
        EXPECT_EQ(Style(s.n)->size, s.size);
        EXPECT_EQ(Style(s.n)->flags & TXSTY_ATTRS, uint32_t(TXSTY_ITALIC));
        EXPECT_EQ(Style(s.n)->colour, 0u);
        // The line height is 23/20 of the size: 360 gives 414 and 180 gives 207.
        EXPECT_EQ(Style(s.n)->lineHeight, s.size * 23 / 20);
    }
}

// Header cell 2 and footer cell 0 show the same bar. The picture service returns the existing
// number for a path it already has, so the list holds one picture.
TEST_F(WebThemeTest, BlueSharesItsBarPicture) {
    ASSERT_EQ(Web_ApplyTheme(w, 1, &d, nullptr, nullptr), 0);
    EXPECT_EQ(PicOf(Hd(2)), "blue_bar.gif");
    EXPECT_EQ(Ft(0)->picture, Hd(2)->picture);
    EXPECT_EQ(PicList().size(), 1u);
    EXPECT_EQ(Hd(2)->width, 740);
    EXPECT_EQ(Ft(0)->width, 740);
    // The low three bits are the content, 1 for text. Bits 3 and 4 place it across (0 left, 1
    // centre), bits 5 and 6 down (0 top, 2 bottom). Centre/top is 1 + 8 = 9.
    EXPECT_EQ(Hd(0)->flags & 0x7F, 1u | (1u << 3)); // text, centre/top
    EXPECT_STREQ(Hd(0)->text, "Your Survey Title Here");
    EXPECT_EQ(Hd(0)->textStyle, 10);
    EXPECT_EQ(Hd(0)->pad[0], 8);
    EXPECT_EQ(Hd(0)->pad[1], 4);
    EXPECT_STREQ(Ft(2)->text,
                 "Footer with your privacy, \xA9, \xAE and survey help contact notices");
    // Text, centre/bottom: 1 + 8 + 64 = 73.
    EXPECT_EQ(Ft(2)->flags & 0x7F, 1u | (1u << 3) | (2u << 5));
    EXPECT_EQ(w->header->flags & 0x7FF, 1u | (1u << 5));
    EXPECT_STREQ(w->header->style, "bevel_blue");
    EXPECT_EQ(w->header->edgeSpace, 20);
    EXPECT_EQ(w->footer->flags & ((1u << 13) | 0xFF), (1u << 13) | 1u);
    EXPECT_EQ(d.ownBackground, 0xC0C0C0u);
    EXPECT_EQ(Doc_BackgroundKind(&d), 4);
    EXPECT_EQ((w->flagsC >> 13) & 3, 1u);
    EXPECT_NE(w->flagsB & (1u << 30), 0u);
    EXPECT_STREQ(Login_ButtonSet(w->login), "vcr_purp");
    EXPECT_STREQ(Login_ButtonSet(w->login2), "vcr_purp");
}

// Each theme is applied on top of the one before, so a row also proves that the previous theme's
// values are gone. Theme 6, for example, must lose the header colour 0x000099 that theme 5 set.
TEST_F(WebThemeTest, TemplatesOfEveryTheme) {
    struct {
        int theme;
        int headerBg;
        uint32_t headerColour;
        int progress;
        int footerLine, footerWeight, bottom;
        uint32_t footerLineColour;
        const char* buttons;
    } cases[] = {
        {1, 0, 0, 1, 0, 1, 20, 0, "vcr_purp"},
        {2, 0, 0, 1, 0, 1, 20, 0, "vcr_silver"},
        {3, 2, 0, 1, 1, 1, 20, 0, "bevel_gray"},
        {4, 2, 0, 1, 1, 1, 20, 0, "bevel_green"},
        {5, 1, 0x000099, 1, 1, 10, 20, 0x4B4B89, "bevel_tan"},
        {6, 0, 0, 2, 1, 10, 20, 0x4B4B89, "bevel_tan"},
        {7, 1, 0x990000, 1, 1, 3, 0, 0x990000, "vcr_purp"},
        {8, 0, 0, 2, 1, 3, 0, 0x990000, "vcr_purp"},
    };
    for (auto c : cases) {
        ASSERT_EQ(Web_ApplyTheme(w, c.theme, &d, nullptr, nullptr), 0) << c.theme;
        // Header flags hold the background kind in bits 3 and 4 and the progress setting in bits 5
        // to 7. In the footer bit 2 is the line, and bits 5 to 7 are 0 for all eight themes.
        EXPECT_EQ(int((w->header->flags >> 3) & 3), c.headerBg) << c.theme;
        EXPECT_EQ(w->header->background, c.headerColour) << c.theme;
        EXPECT_EQ(int((w->header->flags >> 5) & 7), c.progress) << c.theme;
        EXPECT_EQ(int((w->footer->flags >> 2) & 1), c.footerLine) << c.theme;
        EXPECT_EQ((w->footer->flags >> 5) & 7, 0u) << c.theme;
        EXPECT_EQ(w->footer->lineWeight, c.footerWeight) << c.theme;
        EXPECT_EQ(w->footer->lineColour, c.footerLineColour) << c.theme;
        EXPECT_EQ(w->footer->edgeSpace, c.bottom) << c.theme;
        EXPECT_STREQ(Login_ButtonSet(w->login2), c.buttons) << c.theme;
    }
}

TEST_F(WebThemeTest, SmokyThemesAndTitleStyles) {
    // Receive the paths of the screen and header background pictures. Callers that do not want
    // them pass null, as the other tests do.
    std::string screen, header;
    ASSERT_EQ(Web_ApplyTheme(w, 5, &d, &screen, &header), 0);
    EXPECT_EQ(Style(10)->face, 2);
    EXPECT_EQ(Style(10)->colour, 0xFFFFFFu);
    EXPECT_EQ(Style(10)->flags & TXSTY_ATTRS, uint32_t(TXSTY_BOLD));
    EXPECT_EQ(PicOf(Hd(0)), "red-tan-header.gif");
    EXPECT_EQ(Hd(1)->flags & 0x7F, 1u | (2u << 5)); // title left/bottom
    // Theme 3 after theme 5: style 10 is back to face 1, italic and black.
    ASSERT_EQ(Web_ApplyTheme(w, 3, &d, &screen, &header), 0);
    EXPECT_EQ(Style(10)->face, 1);
    EXPECT_EQ(Style(10)->colour, 0u);
    EXPECT_EQ(Style(10)->flags & TXSTY_ATTRS, uint32_t(TXSTY_ITALIC));
    EXPECT_EQ(fs::path(screen).filename(), "smoky_gray_bg.gif");
    EXPECT_EQ(fs::path(header).filename(), "smoky_gray_bg.gif");
    EXPECT_EQ(Doc_BackgroundKind(&d), 5);
    EXPECT_EQ(w->topSpace, 30);
    EXPECT_EQ(w->header->spaces[2], 30);
    EXPECT_EQ(PicOf(Hd(1)), "smoky_gray_header_l.gif");
    EXPECT_EQ(PicOf(Hd(3)), "smoky_gray_header_r.gif");
    // The middle cell has a background of its own, switched on in bits 8 and 9, with white as its
    // colour.
    EXPECT_EQ((Hd(2)->flags >> 8) & 3, 1u);
    EXPECT_EQ(Hd(2)->background, 0xFFFFFFu);
    EXPECT_EQ(Hd(0)->flags & 7, 0u); // the reset cleared the red-tan picture
    // Theme 8 puts the title left and the logo in the middle.
    ASSERT_EQ(Web_ApplyTheme(w, 8, &d, nullptr, nullptr), 0);
    EXPECT_STREQ(Hd(1)->text, "Your Survey Title Here");
    EXPECT_EQ(PicOf(Hd(2)), "YourLogo.gif");
    EXPECT_EQ(Style(10)->colour, 0x990000u);
}

// A picture that can't be loaded makes the call fail but does not stop it: its cell keeps picture
// 0 and the layout goes on, so the survey is changed even though an error is returned.
TEST_F(WebThemeTest, MissingPicturesAreReported) {
    fs::remove(dir + "/blue_bar.gif");
    EXPECT_NE(Web_ApplyTheme(w, 1, &d, nullptr, nullptr), 0);
    EXPECT_EQ(TopSrc(), 0xD202);
    EXPECT_EQ(Hd(2)->picture, 0);
    EXPECT_EQ(Ft(2)->flags & 7, 1u); // the later cells are still laid out
    EXPECT_EQ(Ft(2)->textStyle, 11);
    Clear();
    // No web images folder at all.
    SetWebImages("");
    EXPECT_NE(Web_ApplyTheme(w, 7, &d, nullptr, nullptr), 0);
    EXPECT_EQ(TopSrc(), 0xD202);
    Clear();
    // No picture service either: a fault of the program, reported.
    Web_SetPicOps(nullptr);
    SetWebImages(dir + "/");
    EXPECT_NE(Web_ApplyTheme(w, 5, &d, nullptr, nullptr), 0);
    // The missing operation is reported under the picture cell (the stack
    // counts from its top, 0, down).
    bool missing = false;
    // This d is the stack index and hides the fixture's document. With three errors it runs -2,
    // -1, 0; with none it would start at 1 and the loop would not run.
    for (int d = -(Errors() - 1); d <= 0; ++d)
        missing = missing || Util().ErrStat_GetErr(d) == MVERR_NO_OPERATION;
    EXPECT_TRUE(missing) << ErrStackText(Util());
    Clear();
}

// A theme number past 8 is refused before the reset, since the width stays 600 where a reset would
// give 760. Null settings have an error code of their own.
TEST_F(WebThemeTest, RefusedRequestsChangeNothing) {
    w->width = 600;
    EXPECT_EQ(Web_ApplyTheme(w, 9, &d, nullptr, nullptr), 0xD005);
    EXPECT_EQ(TopSrc(), 0xD202);
    EXPECT_EQ(w->width, 600);
    Clear();
    EXPECT_EQ(Web_ApplyTheme(nullptr, 1, &d, nullptr, nullptr), 0xD003);
    Clear();
}

} // namespace
