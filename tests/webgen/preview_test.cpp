// The browser preview: the files it leaves, the frame set, notice and menu,
// the answer-summary placeholder, and what it leaves out.
#include "publish_fixture.h"

namespace {

// Runs the preview on the three-page survey of the publish fixture. The base name set here becomes
// the stem of the written files, such as "preview-1.htm".
class Preview : public PublishTest {
protected:
    void SetUp() override {
        PublishTest::SetUp();
        std::strcpy(Web_Paths()->baseName, "preview");
    }
    int Run() {
        // Emptied before each run, so a text found afterwards comes from that run.
        msg[0] = 0;
        return Web_PublishPreview31(web, &paged, msg);
    }
    char msg[WEB_PATH_MAX + 1] = {};
};

TEST_F(Preview, ThreePages) {
    PAGE_LIST* l = web->pageList;
    std::strcpy(PageList_GetPage(l, 1)->name, "Welcome");
    // An empty name and one with an ampersand test the menu: the first leaves just "P2: ", the
    // second must be escaped to "&amp;".
    PageList_GetPage(l, 2)->name[0] = 0;
    std::strcpy(PageList_GetPage(l, 3)->name, "Last & least");
    ASSERT_EQ(Run(), 0) << msg;
    // Images are split off because only the other files are compared as an exact set; of the
    // images, just the single spacer is checked.
    std::vector<std::string> files = Listing(preview), gifs;
    for (const std::string& f : files)
        if (f.size() > 4 && f.compare(f.size() - 4, 4, ".gif") == 0) gifs.push_back(f);
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const std::string& f) { return f.find(".gif") != f.npos; }),
                files.end());
    EXPECT_EQ(files, Sorted({"preview-1.htm", "preview-2.htm", "preview-3.htm", "preview.htm",
                             "notice.htm", "page_menu.htm", "preview.css"}));
    EXPECT_EQ(std::count(gifs.begin(), gifs.end(), "wxspacer.gif"), 1);
    // Nothing of a real publish.
    EXPECT_TRUE(Listing(content).empty());
    EXPECT_TRUE(Listing(projectDir).empty());
    EXPECT_EQ(history->publishCount, 0);
    EXPECT_TRUE(Site()->pending1 == nullptr);
    EXPECT_EQ(Web_ContentUploads, nullptr);
    EXPECT_TRUE(Log().empty());

    // Compared as a whole, line ends included. The page frame's name "svy_pg" must match the
    // target of the menu links, or a selected page would not open in that frame.
    EXPECT_EQ(ReadFile(preview + "preview.htm"),
              "<html>\r\n<head>\r\n<title>Preview Frame</title>\r\n</head>\r\n\r\n"
              "<frameset cols=\"15%,*\">\r\n      <frame src=\"page_menu.htm\">\r\n"
              "   <frameset rows=\"8%,*\">\r\n      <frame src=\"notice.htm\">\r\n"
              "      <frame src=\"preview-1.htm\" name=\"svy_pg\">\r\n   </frameset>\r\n\r\n"
              "   <noframes>\r\n      A frames-compatible browser is required\r\n"
              "   </noframes>\r\n</frameset>\r\n</html>\r\n");
    EXPECT_EQ(ReadFile(preview + "notice.htm"),
              "<html>\r\n<head>\r\n<title>Preview Frame</title>\r\n</head>\r\n<body>\r\n"
              "<b>Preview for appearance only.&nbsp;&nbsp;It is not an operational "
              "survey.&nbsp;&nbsp;Select pages at left.</b>\r\n</body>\r\n");
    EXPECT_EQ(ReadFile(preview + "page_menu.htm"),
              "<html>\r\n<head>\r\n<title>Preview Frame</title>\r\n</head>\r\n<body>\r\n"
              "<p><a href=\"preview-1.htm\" target=\"svy_pg\">P1: Welcome</a></p>\r\n"
              "<p><a href=\"preview-2.htm\" target=\"svy_pg\">P2: </a></p>\r\n"
              "<p><a href=\"preview-3.htm\" target=\"svy_pg\">P3: Last &amp; least</a></p>\r\n"
              "</body>\r\n");
    // Sample pages: no server calls, and they parse.
    for (int n = 1; n <= 3; ++n) {
        const std::string page = ReadFile(preview + "preview-" + std::to_string(n) + ".htm");
        EXPECT_FALSE(Has(page, "<%")) << n;
        // The streamed errors[0] is evaluated only when the check fails, which is when the list
        // has an entry.
        EXPECT_TRUE(ParsePage(page).errors.empty()) << n << ": " << ParsePage(page).errors[0];
        EXPECT_EQ(ParsePage(page).forms, 1) << n;
    }
    // The static form stays set; the document is cleared; the digits are fixed.
    EXPECT_TRUE(WebSet_IsStatic(web));
    EXPECT_EQ(WebSet_Doc(web), nullptr);
    // The low nine bits hold three fields of three bits: 4, 3 and 4, together 4 + 24 + 256 = 284.
    EXPECT_EQ(web->flagsC & 0x1FF, 4u | 3u << 3 | 4u << 6);
}

TEST_F(Preview, AnswerSummaryTileIsAPlaceholderBox) {
    // The tile goes on page 3, and the pages are built again afterwards so that the run sees it.
    // Page 2 is checked below to show that the box appears only where the tile is.
    Place(Graphic(GFX_ANS_SUMMARY), 3, 0, 6000);
    BuildPages();
    web->flagsD |= WEB_D_ANS_SUMMARY;
    ASSERT_EQ(Run(), 0) << msg;
    const std::string page = ReadFile(preview + "preview-3.htm");
    EXPECT_EQ(Count(page, "<p><table width=\"100%\" cellpadding=\"8\" border=\"1\"><tr><td "
                          "align=center><b>Printable Answer Summary Tile</b></td></tr></table></p>"
                          "\r\n\r\n"),
              1u);
    EXPECT_FALSE(Has(ReadFile(preview + "preview-2.htm"), "Printable Answer Summary Tile"));
    // The flag was set before the run, so the preview itself must have turned it off.
    EXPECT_FALSE(WebSet_IsAnsSummary(web));
}

TEST_F(Preview, FailuresAndNothingToWrite) {
    // The real tile list is kept aside while an empty one on the stack stands in, and is put back
    // before the later runs use it.
    TILE_LIST* body = paged.body;
    TILE_LIST empty{};
    paged.body = &empty;
    // With nothing to write the result is 3, and the preview folder stays empty.
    EXPECT_EQ(Run(), 3);
    paged.body = body;
    EXPECT_TRUE(Listing(preview).empty());
    EXPECT_EQ(Web_PublishPreview31(web, &paged, nullptr), MVERR_RANGE);
    Clear();
    // A page that cannot be written stops the preview and is named.
    ASSERT_TRUE(pbase::CreateDir(preview + "preview-2.htm"));
    EXPECT_NE(Run(), 0);
    EXPECT_EQ(std::string(msg), preview + "preview-2.htm");
    // The menu is written after the pages, so a failed page means there is none.
    EXPECT_FALSE(pbase::FileExists(preview + "page_menu.htm"));
    // The line buffer and the document must be released on the failure path too.
    EXPECT_EQ(Web_LineBuf, nullptr);
    EXPECT_EQ(WebSet_Doc(web), nullptr);
    Clear();
}

} // namespace
