// Page header and footer: the defaults, the credit row, the progress bar in
// both forms, cell placement, own HTML and the cells.
#include "pages_web_fixture.h"

namespace {

class HdrFtr : public PagesWebTest {
protected:
    void SetUp() override {
        PagesWebTest::SetUp();
        // Five pages of 5, 5, 10, 10 and 10 tiles: 10 of the 40 stand before
        // page 3.
        const int counts[] = {5, 5, 10, 10, 10};
        for (int page = 1; page <= 5; ++page)
            for (int i = 0; i < counts[page - 1]; ++i)
                Place(Graphic(GFX_BOX), page, 0, 3000);
        BuildPages();
    }
    // The header (part 0) or footer (part 1) of page p, after the page
    // table that sets the side margins.
    std::string Part(int part, int page, int hosted = 0) {
        Html([&](WEB_OUT* o) { return Web_OpenTable31(web, o, WEB_TABLE_PAGE); });
        return Html(
            [&](WEB_OUT* o) { return Web_WriteHeaderFooter31(web, o, 0, page, part, hosted); });
    }
    // A header of kind 1 (a table) with progress placement place.
    void TableHeader(int place) {
        WEB_HDRFTR* h = web->header;
        h->flags = (h->flags & ~(3u | 7u << 5 | 1u << 2)) | 1u | uint32_t(place) << 5;
        h->bandHeight = 0;
    }
    static void TextCell(WEB_HDRFTR_CELL* c, const char* text) {
        c->flags = (c->flags & ~7u) | HDRFTR_TEXT;
        char* t = nullptr;
        Util().ShoStrCpy(&t, text);
        c->text = t;
        c->textStyle = 1;
    }

    const std::string spacer20 = "\r\n<tr><td colspan=\"3\"><img src=\"wxspacer.gif\" width=\"1\" "
                                 "height=\"20\" alt=\"\"></td></tr>\r\n";
};

TEST_F(HdrFtr, Defaults) {
    EXPECT_EQ(Part(0, 2), spacer20 +
                              "\r\n<!-- Survey questions in cell inside margins -->\r\n\r\n<tr>\r\n"
                              "   <td width=\"10\" class=\"wxauto-one-pixel\">&nbsp;</td>\r\n"
                              "   <td width=\"740\">\r\n");
    const std::string margin = "   <td width=\"10\" class=\"wxauto-one-pixel\">&nbsp;</td>\r\n";
    EXPECT_EQ(Part(1, 2),
              "\r\n<!-- Page Footer -->\r\n"
              "\r\n<!-- Right side margin and close contents row -->\r\n   </td>\r\n" +
                  margin +
                  "</tr>\r\n<tr>\r\n   <td width=\"760\" colspan=\"3\">"
                  "\r\n      <table width=\"760\" cellspacing=\"0\" cellpadding=\"0\" border=\"0\" "
                  "align=\"center\" class=\"wxauto-footer\">\r\n"
                  "      </table>\r\n   </td>\r\n</tr>\r\n" +
                  spacer20 + "\r\n<tr>\r\n" + margin +
                  "   <td width=\"740\" align=\"center\"><span class=\"wxauto-zq-footer\">Powered "
                  "by Zentriq survey software from Morvell Software</span></td>\r\n" +
                  margin + "</tr>\r\n\r\n<tr>\r\n" + margin +
                  "   <td width=\"740\" align=\"right\" class=\"wxauto-pagenum\">p2</td>\r\n" +
                  margin + "</tr>\r\n" + spacer20 +
                  "\r\n<tr><td colspan=\"3\"><%= WX_EndPage( ) %></td></tr>\r\n</table>\r\n\r\n");
}

TEST_F(HdrFtr, PageTableClosedWithoutTheServerCall) {
    // The preview and the error page close the page-sizing table without the
    // end-of-page call.
    const std::string end = spacer20 + "\r\n</table>\r\n\r\n";
    const std::string error = Part(1, -1);
    EXPECT_EQ(error.compare(error.size() - end.size(), end.size(), end), 0);
    web->flagsA |= WEB_A_STATIC_FORM;
    const std::string preview = Part(1, 2);
    EXPECT_EQ(preview.compare(preview.size() - end.size(), end.size(), end), 0);
    EXPECT_FALSE(Has(preview + error, "WX_EndPage"));
}

TEST_F(HdrFtr, CreditRow) {
    // A hosting-service site: no credit row, and still no 5-pixel spacer.
    const std::string hosted = Part(1, 2, 1);
    EXPECT_FALSE(Has(hosted, "wxauto-zq-footer"));
    EXPECT_FALSE(Has(hosted, "height=\"5\""));
    EXPECT_TRUE(Has(hosted, "class=\"wxauto-pagenum\">p2</td>"));
    // The link is a setting; it goes into the attribute as a URL.
    settings->WriteString("Settings", "WebCreditLink", "https://example.com/?a=1&b=\"x\"");
    EXPECT_TRUE(Has(Part(1, 2), "Powered by <a href=\"https://example.com/?a=1&amp;b=%22x%22\" "
                                "target=\"_blank\">Zentriq</a> survey software from Morvell "
                                "Software"));
    // Without the credit bit the page-number row has its 5-pixel spacer.
    web->footer->flags &= ~(1u << 13);
    web->footer->flags |= 1; // a table
    const std::string plain = Part(1, 2);
    EXPECT_FALSE(Has(plain, "wxauto-zq-footer"));
    EXPECT_TRUE(Has(plain, "height=\"5\" alt=\"\"></td></tr>\r\n\r\n<tr>"));
}

TEST_F(HdrFtr, ProgressBar) {
    TableHeader(1);
    WEB_HDRFTR_LAYOUT v{};
    v.barHeight = 12;
    v.startWidth = 3;
    v.sliderWidth = 6;
    v.endWidth = 4;
    Web_SetHdrFtrLayout(web->header, v);
    const auto img = [](const char* part, int width) {
        return std::string("<img src=\"wxpb_survey_") + part + ".gif\" width=\"" +
               std::to_string(width) + "\" height=\"12\" align=\"middle\" alt=\"\">";
    };
    struct {
        int percentPlusOne;
        bool slider;
        const char* label;
        std::string live, staticText;
    } cases[] = {
        // Page 3 of 5, 10 of 40 tiles before it: 25 percent, 20 of the 80
        // pixels of the bar (a stored width of 0).
        {0, false, "Completed", "<%= WX_ProgressBarHtml(25, \"Completed\") %>",
         "Completed&nbsp;&nbsp;" + img("start", 3) + img("done", 20) + img("togo", 60) +
             img("end", 4)},
        // An explicit value of 1 is 0 percent: no done picture.
        {1, true, "", "<%= WX_ProgressBarHtml(0, \"\") %>",
         img("start", 3) + img("slider", 6) + img("togo", 80) + img("end", 4)},
        // The server writes the label into the page: in its call it is HTML
        // in a valid string (line breaks dropped); in the picture form it
        // is converted.
        {51, false, "Say \"hi\"\r\n<now>",
         "<%= WX_ProgressBarHtml(50, \"Say &quot;hi&quot;&lt;now&gt;\") %>",
         "Say &quot;hi&quot;\r\n&lt;now&gt;&nbsp;&nbsp;" + img("start", 3) + img("done", 40) +
             img("togo", 40) + img("end", 4)},
    };
    for (const auto& c : cases) {
        PAGE_ENTRY* e = Doc_GetPage(&paged, 3);
        e->flags = (e->flags & ~(0x7Fu << 6)) | uint32_t(c.percentPlusOne) << 6;
        web->header->flags =
            c.slider ? web->header->flags | 1u << 11 : web->header->flags & ~(1u << 11);
        std::snprintf(web->header->label, sizeof web->header->label, "%s", c.label);
        const std::string row = "   <td width=\"740\" align=\"right\" class=\"wxauto-progress\">";
        web->flagsA &= ~WEB_A_STATIC_FORM;
        EXPECT_TRUE(Has(Part(0, 3), row + c.live + "</td>\r\n")) << c.label;
        web->flagsA |= WEB_A_STATIC_FORM;
        EXPECT_TRUE(Has(Part(0, 3), row + c.staticText + "</td>\r\n")) << c.label;
    }
    web->flagsA &= ~WEB_A_STATIC_FORM;
    // Only middle pages show it, and not on a page that asks for none.
    EXPECT_FALSE(Has(Part(0, 5), "wxauto-progress"));
    Doc_GetPage(&paged, 3)->flags |= 1u << 4;
    EXPECT_FALSE(Has(Part(0, 3), "wxauto-progress"));
}

TEST_F(HdrFtr, RightCellPlacementSpansTheTitle) {
    TableHeader(2);
    TextCell(web->header->cells[0], "Title");
    TextCell(web->header->cells[1], "Left");
    const std::string text = Part(0, 3);
    // The title spans the left cell and the progress cell that stands in
    // for the missing right cell.
    EXPECT_TRUE(Has(text, "            <td align=\"center\" valign=\"top\" colspan=\"2\"><span "
                          "class=\"question\">Title</span>\r\n            </td>\r\n"));
    EXPECT_TRUE(Has(text, "            <td align=\"left\" valign=\"bottom\"><span "
                          "class=\"question\">Left</span>\r\n            </td>\r\n"
                          "            <td align=\"right\" class=\"wxauto-progress\"><%= "
                          "WX_ProgressBarHtml(25, \"Completed\") %></td>\r\n         </tr>\r\n"));
    EXPECT_EQ(ParsePage("<table>" + text + "</td></tr></table>").errors,
              std::vector<std::string>{});
}

TEST_F(HdrFtr, OwnHtmlAndAbsentSections) {
    WEB_HDRFTR* h = web->header;
    h->flags = (h->flags & ~3u) | 2u;
    char* html = nullptr;
    Util().ShoStrCpy(&html, "<div class=\"mine\">Our own & only</div>");
    h->html = html;
    const std::string text = Html([&](WEB_OUT* o) {
        int rc = Web_OpenTable31(web, o, WEB_TABLE_PAGE);
        if (!rc) rc = Web_WriteHeaderFooter31(web, o, 0, 2, 0, 0);
        return rc;
    });
    EXPECT_TRUE(Has(text, "align=\"center\">\r\n" + spacer20 +
                              "\r\n<!-- Page Header -->\r\n<div class=\"mine\">Our own & "
                              "only</div>\r\n<!-- Survey questions in cell inside margins -->"));
    // A page that asks for no header: the spacer and the contents cell.
    Doc_GetPage(&paged, 2)->flags |= 1u << 3;
    EXPECT_EQ(Part(0, 2).find("\r\n<!-- Page Header"), std::string::npos);
    // Report pages and survey pages take their own indexes.
    for (auto [index, page] : {std::pair{0, 0}, std::pair{0, -8}, std::pair{1, 2}}) {
        EXPECT_EQ(
            Html([&](WEB_OUT* o) { return Web_WriteHeaderFooter31(web, o, index, page, 0, 0); }),
            "");
        EXPECT_EQ(TopErr(), MVERR_RANGE);
        Clear();
    }
}

TEST_F(HdrFtr, PictureAndPaddedCells) {
    AddPicture(3, "/pics/My Logo&.gif", 100, 50, 1500, 750);
    WEB_HDRFTR_CELL c{};
    c.flags = HDRFTR_PICTURE | 1u << 3 | 2u << 5; // centred, at the bottom
    c.picture = 3;
    c.width = 50;
    EXPECT_EQ(Html([&](WEB_OUT* o) { return Web_WriteHdrFtrCell31(web, o, &c, 4, 2, 60); }),
              "            <td align=\"center\" valign=\"bottom\" width=\"60\" colspan=\"2\"><img "
              "src=\"My%20Logo&amp;.gif\" width=\"50\" height=\"25\" alt=\"image\">\r\n"
              "            </td>\r\n");
    c.flags |= 1u << 8; // its own colour
    c.background = 0x0000FF;
    c.pad[0] = 4; // left
    c.pad[3] = 2; // bottom
    EXPECT_EQ(Html([&](WEB_OUT* o) { return Web_WriteHdrFtrCell31(web, o, &c, 4, 0, 0); }),
              "            <td align=\"center\" valign=\"bottom\" class=\"pad-bkgnd-1\"><img "
              "src=\"My%20Logo&amp;.gif\" width=\"50\" height=\"25\" alt=\"image\">\r\n"
              "            </td>\r\n");
    EXPECT_EQ(WebCss_Reg()->pads[0], 4);
    EXPECT_EQ(WebCss_Reg()->pads[3], 2);
    EXPECT_STREQ(WebCss_Reg()->padColours, "#FF0000");
    c.flags &= ~7u; // cleared: nothing
    EXPECT_EQ(Html([&](WEB_OUT* o) { return Web_WriteHdrFtrCell31(web, o, &c, 4, 0, 0); }), "");
}

} // namespace
