// The site assets: which pictures and style files are copied, under which
// names, once per publish, and where a preview puts them.
#include "site_fixture.h"
#include "tests/support/tiny_picture.h"

namespace {

// Checks which files Web_CopySiteAssets31 brings into the content or preview folder. SetUp points
// the global options and web paths at temporary folders and fills them with sources; a test sets
// flags, calls Copy and lists the destination. A source made by Make contains its own path, so the
// bytes of a copy tell where it came from. Web_ContentUploads is kept between calls and its names
// are not copied again, so a test that wants a fresh copy drops the list first.
class Assets : public SiteTest {
protected:
    void SetUp() override {
        SiteTest::SetUp();
        // The options are global, so the whole struct is kept for TearDown to put back.
        saved = *App_GetOptions();
        img = dir + "img/";
        std::snprintf(App_GetOptions()->webImagesDir, APP_DIR_LEN, "%s", img.c_str());
        std::snprintf(App_GetOptions()->progDir, APP_DIR_LEN, "%sprog/", dir.c_str());
        site = dir + "site/";
        for (const std::string& d : {img, std::string(App_GetProgDir()), site, dir + "preview/"})
            ASSERT_TRUE(pbase::CreateDir(d));
        std::snprintf(Web_Paths()->contentFolder, WEB_PATH_MAX + 1, "%s", site.c_str());
        std::snprintf(Web_Paths()->previewFolder, WEB_PATH_MAX + 1, "%spreview/", dir.c_str());
        for (const char* p : {"start", "done", "slider", "togo", "end"})
            Make(img + "wxpb_default_" + p + ".gif");
        for (int b = 0; b < WEB_BUTTONS; ++b)
            Make(img + "wxbtn_vcr" + Web_ButtonSuffix(b) + ".gif");
        for (const char* p :
             {"backtohome", "bb_1_over", "bb_2_over", "dblue_curve", "help", "logo", "logoff3"})
            Make(img + "wxcp_" + p + ".gif");
        Make(img + "wxrpt_bar_c1.gif");
        Make(img + "wxrpt_bar_custom_r1.gif");
        // A folder with the name of a bar picture: the report test expects the two files and not
        // this.
        ASSERT_TRUE(pbase::CreateDir(img + "wxrpt_folder.gif"));
        Make(std::string(App_GetProgDir()) + "Template_WX_cpcss.txt");
        // No progress bar and no report of figures to begin with.
        web->header->flags &= ~(7u << 5);
    }
    void TearDown() override {
        // Names left on the list would keep the next test from copying the same files.
        Web_DropUploads();
        *App_GetOptions() = saved;
        SiteTest::TearDown();
    }
    static void Make(const std::string& path) {
        ASSERT_TRUE(pbase::WriteFileAtomic(path, "GIF89a " + path));
    }
    // A picture of the project's: one the picture readers read.
    static void MakePicture(const std::string& path) {
        ASSERT_TRUE(pbase::WriteFileAtomic(path, TinyGif()));
    }
    // Clears msg first so that text from an earlier failure cannot satisfy a check. Without list
    // the copy gets a null upload list, which the preview case allows.
    int Copy(const SERVER_SITE* s, bool list = true) {
        msg[0] = 0;
        return Web_CopySiteAssets31(web, list ? &Web_ContentUploads : nullptr, s, msg);
    }
    std::vector<std::string> Site() {
        std::vector<std::string> v = Listing(site);
        return v;
    }
    void ButtonSet(const char* name) {
        // The name goes 52 bytes into spare32. Its 52 bytes are zeroed first so that a shorter
        // name leaves no rest of an older one, and a name of up to 51 characters stays terminated.
        char* at = reinterpret_cast<char*>(web->login->spare32) + 52;
        std::memset(at, 0, 52);
        std::memcpy(at, name, std::strlen(name));
    }

    APP_OPTIONS saved{};
    std::string img, site;
    char msg[WEB_PATH_MAX + 1] = {};
};

TEST_F(Assets, ProgressPicturesFollowTheHeader) {
    // A footer page number alone copies no progress picture.
    web->footer->flags |= 1u << 8;
    EXPECT_EQ(Copy(nullptr), 0);
    EXPECT_EQ(Site(), std::vector<std::string>{});
    web->header->flags |= 1u << 5;
    EXPECT_EQ(Copy(nullptr), 0);
    // The set name default in the source gives way to the base name survey.
    EXPECT_EQ(Site(), (std::vector<std::string>{"wxpb_survey_done.gif", "wxpb_survey_end.gif",
                                                "wxpb_survey_start.gif", "wxpb_survey_togo.gif"}));
    EXPECT_EQ(ReadFile(site + "wxpb_survey_done.gif"), "GIF89a " + img + "wxpb_default_done.gif");
    web->header->flags |= 1u << 11; // the slider
    EXPECT_EQ(Copy(nullptr), 0);
    EXPECT_TRUE(pbase::FileExists(site + "wxpb_survey_slider.gif"));
    // A set name that would leave the web images folder is refused.
    std::strcpy(web->header->style, "../x");
    EXPECT_EQ(Copy(nullptr), MVERR_RANGE);
    EXPECT_TRUE(std::strstr(msg, "Progress picture set")) << msg;
    Clear();
}

TEST_F(Assets, ButtonPicturesTakeTheBaseName) {
    web->flagsB |= WEB_B_IMAGE_BUTTONS;
    ButtonSet("vcr");
    EXPECT_EQ(Copy(nullptr), 0);
    const std::vector<std::string> names = Site();
    ASSERT_EQ(names.size(), 12u);
    for (int b = 0; b < WEB_BUTTONS; ++b)
        if (*Web_ButtonSuffix(b))
            EXPECT_EQ(ReadFile(site + "wxbtn_survey" + Web_ButtonSuffix(b) + ".gif"),
                      "GIF89a " + img + "wxbtn_vcr" + Web_ButtonSuffix(b) + ".gif");
    // The second request finds every name on the upload list: no copy.
    for (const std::string& n : names)
        std::remove((site + n).c_str());
    EXPECT_EQ(Copy(nullptr), 0);
    EXPECT_EQ(Site(), std::vector<std::string>{});
    // Twelve names are set off by 13 bars, one more than there are names.
    EXPECT_EQ(Count(Web_ContentUploads, "|"), 13u);
    // A missing source ends the copy, naming it.
    Web_DropUploads();
    // The list is dropped beforehand because the target names do not depend on the set: with the
    // old list they would be passed over and the missing source never noticed.
    ButtonSet("gone");
    EXPECT_EQ(Copy(nullptr), 15);
    EXPECT_STREQ(msg, "wxbtn_gone_loginnew.gif");
    EXPECT_EQ(Site(), std::vector<std::string>{});
    Clear();
    ButtonSet("a/b");
    EXPECT_EQ(Copy(nullptr), MVERR_RANGE);
    Clear();
}

TEST_F(Assets, ControlPanelFilesForAnOwnServerOnly) {
    EXPECT_EQ(Copy(&hosted), 0);
    EXPECT_EQ(Site(), std::vector<std::string>{});
    EXPECT_EQ(Copy(&own), 0);
    EXPECT_EQ(Site(),
              (std::vector<std::string>{"wxcp.css", "wxcp_backtohome.gif", "wxcp_bb_1_over.gif",
                                        "wxcp_bb_2_over.gif", "wxcp_dblue_curve.gif",
                                        "wxcp_help.gif", "wxcp_logo.gif", "wxcp_logoff3.gif"}));
    // The style sheet is taken from the program folder, and the copy changes its name to wxcp.css.
    EXPECT_EQ(ReadFile(site + "wxcp.css"),
              "GIF89a " + std::string(App_GetProgDir()) + "Template_WX_cpcss.txt");
}

TEST_F(Assets, ReportBarsWithAFigureReport) {
    // The activity report alone needs no bars.
    EXPECT_EQ(Copy(&own), 0);
    EXPECT_FALSE(pbase::FileExists(site + "wxrpt_bar_c1.gif"));
    WEB_RPT* r = nullptr;
    ASSERT_EQ(WebRpt_New(&r), 0);
    r->flags |= 1;
    r->kind = 1;
    web->reports[1] = r;
    // A preview: into the preview folder, without list or control panel.
    web->flagsA |= WEB_A_STATIC_FORM;
    // The null list is accepted because of the flag; the same call fails once the flag is cleared.
    EXPECT_EQ(Copy(nullptr, false), 0);
    EXPECT_EQ(Listing(dir + "preview/"),
              (std::vector<std::string>{"wxrpt_bar_c1.gif", "wxrpt_bar_custom_r1.gif"}));
    // Outside a preview the upload list is required.
    web->flagsA &= ~WEB_A_STATIC_FORM;
    EXPECT_EQ(Copy(nullptr, false), MVERR_NULL_ARG);
    Clear();
}

TEST_F(Assets, PicturesOfBackgroundsAndCells) {
    MakePicture(dir + "back.gif");
    MakePicture(dir + "logo.gif");
    AddPicture(1, dir + "back.gif", 10, 10, 150, 150);
    AddPicture(2, dir + "logo.gif", 10, 10, 150, 150);
    // This file is never made, so the picture is known to the project but cannot be found on disk.
    AddPicture(3, dir + "missing.gif", 10, 10, 150, 150);
    // Bits 13 and 14 hold one value; they are cleared first since an OR of 2 onto a 1 would give
    // 3.
    web->flagsC = (web->flagsC & ~(3u << 13)) | (2u << 13);
    web->bgPicture = 1;
    WEB_HDRFTR* h = web->header;
    h->flags = (h->flags & ~3u) | 1u;
    h->cells[2]->flags = (h->cells[2]->flags & ~7u) | HDRFTR_PICTURE;
    h->cells[2]->picture = 2;
    h->cells[3]->flags = (h->cells[3]->flags & ~7u) | HDRFTR_PICTURE;
    h->cells[3]->picture = 3; // not found: passed over
    EXPECT_EQ(Copy(nullptr), 0);
    EXPECT_EQ(Site(), (std::vector<std::string>{"back.gif", "logo.gif"}));
    // No picture 9 was added; an unknown number gives 0, as the missing file did.
    EXPECT_EQ(Web_CopyPictureAsset(web, 9, &Web_ContentUploads, msg), 0);
}

} // namespace
