// The older-format page frame, main and administrative pages and the tiles
// of a page.
#include "render/gfx_layout.h"
#include "web30_fixture.h"

namespace {

class Frame30 : public Web30Test {
protected:
    void SetUp() override {
        Web30Test::SetUp();
        SmallSurvey();
        // Publishing works out the number widths from the question and scale counts. These tests
        // call the page writers directly, so the widths are fixed here at two digits each, which
        // gives names such as Q01S33W.
        WebSet_SetDigits(web, 2, 2, 0);
    }
    // The carried set goes in and comes out: its questions become hidden _FWD fields in the form,
    // and the writer can add to it. A caller that reuses the array therefore passes on what an
    // earlier call left there.
    std::string Head(int page, uint8_t* carried) {
        return Html([&](WEB_OUT* o) { return Web_WritePageHead30(web, o, carried, page); });
    }
    std::string End(int page, int closing) {
        return Html([&](WEB_OUT* o) { return Web_WritePageEnd30(web, o, page, closing); });
    }
    // One bit for each question number: question q is bit q % 8 of byte q / 8. Question 2 is byte
    // 0, value 4.
    uint8_t carried[WEB30_QSET_SIZE] = {};
};

TEST_F(Frame30, FormStartOfEachVariant) {
    struct {
        int mode, page;
        const char* sub;
        std::vector<std::string> has, hasNot;
    } cases[] = {
        // Perl page 2 of 3: the script URL with the encoded path, markers
        // as comments, carried fields without forward calls.
        {3,
         2,
         "surveys/acme",
         {"\r\n<form method=post action=\"http://www.example.com/cgi-bin/"
          "wexc_p1b.pl?P1=surveys%2Facme%2Fsvy&amp;P2=2\">\r\n\r\n<!-- Page 2 of 3 ",
          "<!-- _SERVER_SET_BASEHREF -->", "<!-- _SERVER_SET_NOTICE -->",
          "<!-- _SERVER_SET_NOTICE -->\r\n\r\n<input type=\"hidden\" name=\"Q01S33W_FWD\">\r\n"
          "<input type=\"hidden\" name=\"Q02S34C_FWD\">\r\n\r\n\r\n"},
         {"WX_ASP", "<%"}},
        // A sub-directory ending with a backslash gets no slash.
        {3, 2, "surveys\\acme\\", {"P1=surveys%5Cacme%5Csvy&amp;P2=2"}, {"%5C%2F"}},
        // ASP page 1: no P2, the line opens the comments' script block.
        {4,
         1,
         "",
         {"<form method=post action=\"http://www.example.com/svy/svy.asp?P1=1\">\r\n<%\r\n' Page 1 "
          "of 3 published",
          "<%= WX_ASP_BaseHRef(oWexC) %>", "<%= WX_ASP_Notice(oWexC) %>\r\n\r\n\r\n"},
         {"P2=", "_FWD"}},
        {4,
         2,
         "",
         {"svy.asp?P1=2&amp;P2=<%=WX_ASP_ActionFormID(oWexC)%>\">",
          "<input type=\"hidden\" name=\"Q02S34C_FWD\"<%=WX_ASP_Forward(oWexC, \"Q02\")%>>"},
         {}},
        // The last page without the done-go-to option has no form; the
        // ASP variants open the comments' block.
        {4,
         3,
         "",
         {"<body bgcolor=\"#FFFFFF\">\r\n<%\r\n\r\n' Page 3 of 3"},
         {"<form", "_FWD", "For correct"}},
        {3, 3, "", {"<body bgcolor=\"#FFFFFF\">\r\n\r\n<!-- Page 3 of 3"}, {"<form", "<%"}},
    };
    for (const auto& c : cases) {
        Mode(c.mode);
        if (*c.sub) Texts({{3, c.sub}});
        std::memset(carried, 0, sizeof carried);
        // Only bit 2 is set here, yet the first row expects Q01S33W_FWD before Q02S34C_FWD:
        // question 1 is the password question, which the writer adds itself from page 2 on.
        if (c.page > 1) carried[0] = 1 << 2; // question 2, forwarded from page 1
        const std::string text = Head(c.page, carried);
        for (const std::string& h : c.has)
            EXPECT_TRUE(Has(text, h)) << c.mode << "/" << c.page << ": " << h << "\n" << text;
        for (const std::string& h : c.hasNot)
            EXPECT_FALSE(Has(text, h)) << c.mode << "/" << c.page << ": " << h;
    }
    // The password question joins the carried set from page 2 on.
    std::memset(carried, 0, sizeof carried);
    Head(1, carried);
    EXPECT_EQ(carried[0], 0);
    Head(2, carried);
    EXPECT_EQ(carried[0], 1 << 1);
}

TEST_F(Frame30, PageEndOfEachClosing) {
    // The hidden FPG_M field holds the number of the page after this one in three digits: page 1
    // writes M002 and page 3 with the done-go-to option writes M004. Without that option the last
    // page writes neither the fields nor a closing form tag, matching a page start that opened no
    // form.
    struct {
        int mode, hosting, page, closing;
        bool done, captions;
        std::string want;
    } cases[] = {
        {3, 0, 1, 0, false, true,
         "\r\n<input type=\"hidden\" name=\"FPG_M002\" value=\"on\">\r\n\r\n<input type=\"hidden\" "
         "name=\"FDOC\" value=\"1\">\r\n\r\n<p> <input type=\"submit\" value=\"Next\"> <input "
         "type=\"reset\" value=\"Clear\"></p>\r\n\r\n</td></tr></table>\r\n\r\n</form>\r\n</body>"
         "\r\n</html>\r\n"},
        // Empty captions: no paragraph at all.
        {3, 0, 2, 1, false, false,
         "\r\n<input type=\"hidden\" name=\"FPG_M003\" value=\"on\">\r\n\r\n<input type=\"hidden\" "
         "name=\"FDOC\" value=\"1\">\r\n\r\n</td></tr></table>\r\n\r\n</form>\r\n</body>\r\n"
         "</html>\r\n"},
        {4, 0, 3, 2, false, true, "\r\n</td></tr></table>\r\n\r\n</body>\r\n</html>\r\n"},
        {6, 1, 3, 2, true, true,
         "\r\n<input type=\"hidden\" name=\"FPG_M004\" value=\"on\">\r\n\r\n<input type=\"hidden\" "
         "name=\"FDOC\" value=\"1\">\r\n\r\n<p> <input type=\"submit\" value=\"Finish\"> <input "
         "type=\"reset\" value=\"Clear\"></p>\r\n\r\n<!-- _KV_FOOTER_ -->\r\n</td></tr></table>"
         "\r\n\r\n</form>\r\n</body>\r\n</html>\r\n"},
    };
    for (const auto& c : cases) {
        Mode(c.mode, c.hosting);
        web->flagsA = c.done ? web->flagsA | WEB30_A_DONE_GOTO : web->flagsA & ~WEB30_A_DONE_GOTO;
        // A zero first character makes the caption an empty string. Entry 1 goes with closing 1,
        // the kind this row uses; the last row uses closing 2 and still gets Finish and Clear, so
        // entry 1 can stay empty.
        if (!c.captions) web->submit[1][0] = web->reset[1][0] = 0;
        EXPECT_EQ(End(c.page, c.closing), c.want) << c.page;
    }
    int rc = 0;
    // Html hands back the written text, so the return code is caught in rc on the way. The table
    // covers closings 0 to 2, and 3 is the first value past them.
    Html([&](WEB_OUT* o) { return rc = Web_WritePageEnd30(web, o, 1, 3); });
    EXPECT_EQ(rc, 0xD005);
    // The refused closing leaves an entry on the error stack, and the fixture's TearDown fails a
    // test that ends with one there.
    Clear();
}

TEST_F(Frame30, BodyBackground) {
    AddPicture(1, "/pics/paper.gif", 10, 10, 150, 150);
    // A picture number alone changes nothing: the next check still expects the plain colour. The
    // picture is used only once the background kind asks for it, with kind 6 adding
    // bgproperties=FIXED and kind 5 leaving it out.
    paged.bgPicture = 1;
    const auto body = [&] { return Html([&](WEB_OUT* o) { return Web_WriteBody30(&paged, o); }); };
    EXPECT_EQ(body(), "\r\n<body bgcolor=\"#FFFFFF\">\r\n");
    Doc_SetBackgroundKind(&paged, 6);
    EXPECT_EQ(body(), "\r\n<body background=\"paper.gif\" bgproperties=FIXED>\r\n");
    Doc_SetBackgroundKind(&paged, 5);
    EXPECT_EQ(body(), "\r\n<body background=\"paper.gif\">\r\n");
    paged.bgPicture = 2; // no such picture
    body();
    EXPECT_EQ(FirstErr(), std::make_pair(0xD15B, 0xD011));
    Clear();
    // Picture 2 is still missing here, yet the expected code is 0xD005 and not 0xD011, so the mode
    // has to be checked before the picture is looked up.
    Mode(22);
    body();
    EXPECT_EQ(FirstErr(), std::make_pair(0xD15B, 0xD005));
    Clear();
}

class AspPages30 : public Web30Test {
protected:
    void SetUp() override {
        Web30Test::SetUp();
        SmallSurvey();
    }
    // The main and administrative pages; "-" for a page not written.
    std::pair<std::string, std::string> Pages() {
        const std::string main = dir + "m.asp", admin = dir + "a.asp";
        std::filesystem::remove(main);
        std::filesystem::remove(admin);
        // Success is expected even when a writer has no page to make, as for both pages of mode 3.
        // A skipped page shows only as a missing file.
        EXPECT_EQ(Web_WriteMainPage30(web, main.c_str()), 0);
        EXPECT_EQ(Web_WriteAdminPage30(web, admin.c_str()), 0);
        const auto read = [](const std::string& p) {
            return std::filesystem::exists(p) ? ReadFile(p) : std::string("-");
        };
        return {read(main), read(admin)};
    }
};

TEST_F(AspPages30, LibraryAndDirectoriesOfEachVariant) {
    const std::string d = "D:\\data\\svy";
    // The dirs text follows both Startup in the main page and DoAdminRequest in the administrative
    // one, so one column serves both checks. Mode 4 passes the directory once, mode 6 twice, and
    // the hosted form puts a marker in place of each.
    struct {
        int mode, hosting;
        std::string include, dirs;
        bool admin;
    } cases[] = {
        {4, 0, "<!-- #include Virtual=\"/wxlib/WX_Respond_A1B.asp\" -->", "(\"" + d + "\", _\r\n",
         true},
        {6, 0, "<!-- #include Virtual=\"/wxlib/WX_AnsTest_D1O.asp\" -->",
         "(\"" + d + "\", _\r\n             \"" + d + "\", _\r\n", true},
        {6, 1, "<!-- _KV_LIBINCLUDES_ -->\r\n<%\r\n' Main Respondent",
         "(\"_KV_PROJDIR_RW\", _\r\n             \"_KV_PROJDIR_W\", _\r\n", false},
    };
    for (const auto& c : cases) {
        Mode(c.mode, c.hosting);
        const auto [main, admin] = Pages();
        EXPECT_TRUE(Has(main, c.include)) << c.mode;
        EXPECT_TRUE(Has(main, "If oWexC.Startup" + c.dirs + "             \"svy\", False) Then"))
            << main;
        if (c.admin) {
            EXPECT_TRUE(Has(admin, "If DoAdminRequest" + c.dirs +
                                       "             \"svy\", sOpnAns, sPwdAns, sOpnErr, sPwdErr)"))
                << admin;
        } else {
            EXPECT_EQ(admin, "-");
        }
        EXPECT_EQ(Count(main, "#include Virtual"), c.hosting ? 0u : 4u);
    }
    Mode(3);
    EXPECT_EQ(Pages(), std::make_pair(std::string("-"), std::string("-")));
}

TEST_F(AspPages30, OneCaseLinePerPage) {
    for (int i = 0; i < 2; ++i)
        Add(QstTile(AddQ(AddScale(SC_WRITTEN), "More"), ENTRY_WRITE_IN), true);
    Mode(4);
    const std::string main = Pages().first;
    std::string cases;
    for (int n = 1; n <= 5; ++n)
        cases += "      <% Case " + std::to_string(n) +
                 " %>\r\n            <!-- #include File=\"svy_" + std::to_string(n) +
                 ".asp\" -->\r\n";
    EXPECT_TRUE(Has(main, "GetNextPageNum( )) %>\r\n" + cases + "<% End Select \r\nEnd If\r\n"));
}

TEST_F(AspPages30, TextsKeepTheirPlaceInScriptAndHtml) {
    // Blanks are form-encoded in the administrative action only; quotes
    // are doubled inside VBScript literals; the title is HTML text.
    Texts({{1, "my svy"}, {14, "D:\\a \"b\""}, {5, "R&D <Staff>"}});
    Mode(4);
    // Pages calls the two writers directly. A publish in this mode would refuse the blank in the
    // base name before writing, so the blank's handling can only be seen this way.
    const auto [main, admin] = Pages();
    EXPECT_TRUE(Has(admin, "action=\"http://www.example.com/svy/my+svy_Admin.asp\""));
    EXPECT_TRUE(Has(main, "\"my svy\", False) Then"));
    EXPECT_TRUE(Has(main, "<!-- #include File=\"my svy_1.asp\" -->"));
    // The directory D:\a "b" becomes "D:\a ""b""" in the script: each inner quote is written
    // twice, and the last of the three closing quotes ends the literal.
    EXPECT_TRUE(Has(main, "Startup(\"D:\\a \"\"b\"\"\", _"));
    EXPECT_TRUE(Has(admin, "<title>R&amp;D &lt;Staff&gt; Administration</title>"));
    EXPECT_EQ(ParseErrors(admin), "");
}

class Tiles30 : public Web30Test {
protected:
    void SetUp() override {
        Web30Test::SetUp();
        WebSet_SetDigits(web, 2, 2, 0);
    }
    // Web_WriteTiles30 starts at tile t and moves t to the last tile it wrote, since tiles placed
    // beside each other come out together. The caller can fetch that number through last; it is
    // read only after Html has run the writer.
    std::string Group(int t, int* last = nullptr) {
        char err[WEB30_ERRNAME_SIZE] = "";
        std::string text = Html([&](WEB_OUT* o) {
            return Web_WriteTiles30(web, o, paged.body, &t, forwarded, carried, err);
        });
        if (last) *last = t;
        return text;
    }
    // The forwarded set is filled in by a test; carried collects those of its questions whose
    // tiles have been written. Both last for the whole test and are not cleared between Group
    // calls.
    uint8_t forwarded[WEB30_QSET_SIZE] = {};
    uint8_t carried[WEB30_QSET_SIZE] = {};
};

TEST_F(Tiles30, GraphicsAndRawHtmlCarryNoMarker) {
    Add(Graphic(GFX_TEXT, "Thank you"));
    TILE_REF* raw = Graphic(GFX_TEXT, "<b>Raw</b>");
    raw->graphic->flags |= GFX_WEB_PLAIN;
    Add(raw);
    const std::string text = Group(1);
    EXPECT_FALSE(Has(text, "ANSERR"));
    EXPECT_TRUE(Has(text, "Thank you"));
    EXPECT_EQ(Group(2), "\r\n<b>Raw</b>\r\n");
}

TEST_F(Tiles30, ForwardedQuestionsJoinTheCarriedSetWhenWritten) {
    const int s = AddScale(SC_WRITTEN);
    const int a = AddQ(s, "A"), b = AddQ(s, "B");
    Add(QstTile(a, ENTRY_WRITE_IN));
    Add(QstTile(b, ENTRY_WRITE_IN), false, true);
    // Spacing is in twips, 15 to a pixel, so 300 gives the gap cell of width 20 checked below.
    paged.qstnr->spacing[2] = 300;
    forwarded[b / 8] |= uint8_t(1 << (b % 8));
    for (int mode : {3, 4}) {
        Mode(mode);
        int last = 0;
        const std::string text = Group(1, &last);
        EXPECT_EQ(last, 2);
        EXPECT_TRUE(Has(text, mode == 3
                                  ? "\r\n<!-- _SERVER_SET_ANSERR Q01 Q02 -->\r\n"
                                  : "\r\n<%= WX_ASP_AnsErr(oWexC, Array(\"Q01\",\"Q02\"))%>\r\n"))
            << text;
        // Two tiles beside each other: one row, a gap cell between them.
        EXPECT_TRUE(
            Has(text, "      </td>\r\n      <td width=\"20\">&nbsp;</td>\r\n      <td>\r\n"))
            << text;
    }
    // Exact equality matters. Question A has its tile written too but is not in forwarded, so its
    // bit must stay clear; writing B twice, once per mode, leaves the same single bit.
    EXPECT_EQ(carried[b / 8], uint8_t(1 << (b % 8)));
}

TEST_F(Tiles30, ListsAndPullDowns) {
    const int s = CheckScale(2, false, false, false, 0, {"Red", "Blue"});
    Add(QstTile(AddQ(s, "Colour"), ENTRY_PULLDOWN));
    Add(QstTile(AddQ(s, "Colour"), ENTRY_LIST));
    struct {
        int mode, tile;
        std::string want;
    } cases[] = {
        {3, 1, "<select name=\"Q01S"},
        {3, 1, "   <option value=\"999\" selected>Select One\r\n"},
        {4, 1, "<option value=\"999\"<%=WX_ASP_Selected(oWexC,\"Q01\",999)%>>Select One\r\n"},
        {4, 1, "<option value=\"2\"<%=WX_ASP_Selected(oWexC,\"Q01\",2)%>>Blue\r\n"},
        {3, 2, " size=\"2\">\r\n"},
        {3, 2, "<option value=\"999\" selected>&nbsp;\r\n"},
    };
    for (const auto& c : cases) {
        Mode(c.mode);
        const std::string text = Group(c.tile);
        EXPECT_TRUE(Has(text, c.want)) << c.want << "\n" << text;
    }
    // A multiple-answer scale cannot be a list.
    Sc(s)->boxes->flags |= kBoxMulti;
    Group(1);
    EXPECT_EQ(FirstErr().second, 0xD005);
    Clear();
}

TEST_F(Tiles30, MultipleAnswerBoxesAreNamedByPosition) {
    Mode(4);
    const int s = CheckScale(2, true, true, true);
    const int q = AddQ(s, "Pick");
    Add(QstTile(q, ENTRY_CHECKBOXES));
    const std::string text = Group(1);
    // std::to_string does not pad, so the expected name is right only while the scale number has
    // exactly two digits, the width set in SetUp.
    const std::string m = "name=\"Q01S" + std::to_string(s) + "M";
    // Positions 1 and 2 the boxes, 3 the Other box, 4 the n/a box.
    EXPECT_TRUE(Has(text, m + "001\" value=\"on\"<%=WX_ASP_Checked(oWexC,\"Q01\",1)%>>")) << text;
    EXPECT_TRUE(Has(text, m + "002\" value=\"on\"<%=WX_ASP_Checked(oWexC,\"Q01\",2)%>>"));
    // The field name uses the position, 3 here, but the call that restores the tick uses an answer
    // code, 254 for Other and 253 for n/a.
    EXPECT_TRUE(Has(text, m + "003\" value=\"on\"<%=WX_ASP_Checked(oWexC,\"Q01\",254)%>>"));
    EXPECT_TRUE(Has(text, m + "004\" value=\"on\"<%=WX_ASP_Checked(oWexC,\"Q01\",253)%>>"));
    EXPECT_TRUE(
        Has(text, m + "O\" type=\"text\" size=\"25\" maxlength=\"200\"<%=WX_ASP_Other(oWexC, "
                      "\"Q01\")%>></td>"));
    EXPECT_EQ(Count(text, "type=\"checkbox\""), 4u);
    EXPECT_EQ(ParseErrors("<html><body><table>" + text + "</table></body></html>"), "");
}

TEST_F(Tiles30, RatingScaleValuesRunFromItsMinimum) {
    const int s = RatingScale(0, 10);
    Add(QstTile(AddQ(s, "Score"), ENTRY_CHECKBOXES));
    const std::string text = Group(1);
    // The quote after the number keeps 1 from matching 10. Both ends of the range 0 to 10 are
    // tested, eleven buttons in all, and 11 must not appear.
    for (int v = 0; v <= 10; ++v)
        EXPECT_TRUE(Has(text, "type=\"radio\" name=\"Q01S" + std::to_string(s) + "R\" value=\"" +
                                  std::to_string(v) + "\">"))
            << v;
    EXPECT_FALSE(Has(text, "value=\"11\""));
}

TEST_F(Tiles30, WrittenAnswers) {
    const int written = AddScale(SC_WRITTEN);
    const int q = AddQ(written, "Comments");
    TILE_REF* t = QstTile(q, ENTRY_WRITE_IN);
    // The number of rows sits in the ANS_F_LINES bits, which start at bit 8: the old count is
    // cleared, then 4 << 8 = 1024 is put in, giving rows="4".
    t->ans->flags = uint16_t((t->ans->flags & ~ANS_F_LINES) | (4 << 8));
    Add(t);
    Add(QstTile(AddQ(written), ENTRY_NO_VISIBLE));
    Mode(4);
    EXPECT_TRUE(Has(Group(1), "<textarea name=\"Q01S" + std::to_string(written) +
                                  "W\" wrap=soft rows=\"4\" cols=\"25\"><%=WX_ASP_Textarea(oWexC, "
                                  "\"Q01\")%></textarea>"));
    const std::string hidden = Group(2);
    EXPECT_TRUE(Has(hidden, "<td><input name=\"Q02S" + std::to_string(written) +
                                "W\" type=\"hidden\"<%=WX_ASP_TextHidden(oWexC, \"Q02\")%>></td>"));
    // A hidden answer without text writes no text row.
    EXPECT_EQ(Count(hidden, "<tr>"), 1u);
}

TEST_F(Tiles30, GridBoxStylesAndLabelColumn) {
    const int s = RatingScale(1, 3, {"", "", ""});
    const int a = AddQ(s, "A"), b = AddQ(s, "B");
    const int g = AddGrid(2, 1, {int16_t(a), int16_t(b)});
    TILE_REF* t = GridTile(g, {0, 1, 2}, {0, 1}, ENTRY_CHECKBOXES);
    // Item rows indented 150 twips (10 pixels).
    RowIndents(t, {0, 150, 150}, {0, 0, 0});
    Add(t);
    TILE_REF ref = Ref(1);
    struct {
        int style;
        std::string has;
    } cases[] = {
        {GRID_STYLE_PLAIN, "<table cellspacing=\"0\" cellpadding=\"3\" border=\"0\">"},
        {GRID_STYLE_DIVIDERS, "<table cellspacing=\"0\" cellpadding=\"1\" border=\"0\">"},
        {GRID_STYLE_DIVIDERS, "<td colspan=\"2\"><hr></td>"},
        {GRID_STYLE_FULL, "<table cellspacing=\"0\" cellpadding=\"3\" border=\"1\">"},
        {GRID_STYLE_BANDS, "<td bgcolor=\"#"},
    };
    for (const auto& c : cases) {
        // This sets the style on tile 1 through ref, and Group(1) then writes that tile again. The
        // bands row checks only that a cell colour begins, leaving the colour itself open.
        Grid_TileSetBoxStyle(&ref, c.style);
        const std::string text = Group(1);
        EXPECT_TRUE(Has(text, c.has)) << c.style << "\n" << text;
        // Only item rows are indented: a number cell of 10 pixels, then
        // the label cell.
        EXPECT_TRUE(Has(text, " width=\"10\" align=\"right\">&nbsp;</td>\r\n")) << text;
        EXPECT_EQ(ParseErrors("<html><body>" + text + "</body></html>"), "") << c.style;
    }
}

} // namespace
