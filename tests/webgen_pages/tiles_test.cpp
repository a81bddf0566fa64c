// Tiles of a page: groups of tiles beside each other with their answer-error
// rows, raw HTML tiles, invisible questions as hidden fields, the answer
// summary, the answer-test list and the blank-question test.
#include "pages_web_fixture.h"
#include "tiles/tile_blankq.h"

namespace {

// Writes tile groups, error rows and summaries to a string and compares it with the expected HTML.
// The calls share set, which the writer marks with the questions it passes; nothing here clears
// it, so the marks of several calls in one test add up.
class Tiles : public PagesWebTest {
protected:
    // Writes the group at tile t (into *t its last tile) with the page's
    // answer tests.
    std::string Group(int* t, const std::string& tests = "") {
        char errName[261] = {};
        return Html([&](WEB_OUT* o) {
            return Web_WriteTiles31(web, o, paged.body, t, set, nullptr, nullptr, tests.c_str(),
                                    errName);
        });
    }
    // Two question tiles beside each other on a page, space above (twips);
    // the first question's number.
    int Pair(int page, int above) {
        // Both questions are added before a tile is placed, so their numbers follow each other and
        // a caller reaches the second as the returned number plus 1.
        const int a = AddQ(AddScale(SC_WRITTEN), "A");
        const int b = AddQ(AddScale(SC_WRITTEN), "B");
        Place(QstTile(a, ENTRY_WRITE_IN), page, 0, 4000, false, above);
        Place(QstTile(b, ENTRY_WRITE_IN), page, 4300, 8000, true);
        paged.qstnr->spacing[2] = 300;
        return a;
    }
    // One line of an answer-test list. The line break comes first, so lines can be joined with +.
    // The text goes in as given: a caller doubles its quotes for VBScript. With a two-letter kind
    // and a four-digit number 14 characters are fixed, so b holds 65 of text before snprintf cuts
    // it.
    static std::string Key(int q, const char* kind, const char* text) {
        char b[80];
        std::snprintf(b, sizeof b, "\r\n\"Q%04d%s\",\"%s\"", q, kind, text);
        return b;
    }
    // One bit per question: number 12 is bit 4 of byte 1.
    bool InSet(int q) const { return set[q / 8] >> (q % 8) & 1; }

    uint8_t set[WEB_QST_SET_BITS / 8] = {};
};

TEST_F(Tiles, TwoQuestionsBesideEachOther) {
    // Page 1: 8 pixels above, a cell and a call per tile and no widths on the
    // tile cells; page 2: 4 pixels, one call for both outside any cell.
    const int a1 = Pair(1, 120), a2 = Pair(2, 60);
    BuildPages();
    struct {
        // The second case starts at tile 3, as the pair on page 1 took tiles 1 and 2. Only
        // question A has a test, so the call for B gets Empty.
        int first, q;
        std::string errorRow;
        bool cellWidths;
    } cases[] = {
        {1, a1,
         "      <tr>\r\n         <td height=\"8\" width=\"33%\"><%= WX_AnsErr(False, 0, "
         "Array(\"Q0001nm\",\"Bad A\"))%></td>\r\n         <td width=\"20\">&nbsp;</td>\r\n"
         "         <td height=\"8\" width=\"31%\"><%= WX_AnsErr(False, 0, Empty)%></td>\r\n"
         "      </tr>\r\n",
         false},
        {3, a2, "      <%= WX_AnsErr(True, 3, Array(\"Q0003nm\",\"Bad A\"))%>\r\n", true},
    };
    for (const auto& c : cases) {
        // Goes in as the group's first tile and comes back as its last, so a page loop can go on
        // from there.
        int t = c.first;
        const std::string text = Group(&t, Key(c.q, "nm", "Bad A"));
        EXPECT_EQ(t, c.first + 1);
        EXPECT_TRUE(Has(text, "\r\n<!-- Tiles " + std::to_string(c.first) + " to " +
                                  std::to_string(c.first + 1) +
                                  ":          -->\r\n\r\n      <table cellspacing=\"0\" "
                                  "cellpadding=\"0\" border=\"0\" width=\"100%\">\r\n" +
                                  c.errorRow + "         <tr>\r\n"))
            << c.first;
        // When the error row has cells of its own, they already carry the widths and the gap, so
        // the tile row leaves them out.
        EXPECT_EQ(Has(text, "            <td width=\"36%\">\r\n"), c.cellWidths) << c.first;
        EXPECT_EQ(Has(text, "            <td width=\"20\">&nbsp;</td>"), c.cellWidths);
        EXPECT_EQ(Count(text, "<table width=\"100%\""), 2u);
        EXPECT_TRUE(InSet(c.q) && InSet(c.q + 1));
        EXPECT_EQ(ParsePage(text).errors, std::vector<std::string>{});
    }
}

TEST_F(Tiles, ErrorRowCalls) {
    const int qa = Pair(1, 120), qb = qa + 1;
    BuildPages();
    const auto row = [&](const std::string& tests) {
        return Html([&](WEB_OUT* o) {
            return Web_WriteAnsErrRow31(web, o, paged.body, 2, 2, 1, nullptr, set, tests.c_str());
        });
    };
    // Every line of the question's tests, in their order; others passed over.
    EXPECT_EQ(row(Key(qb, "nm", "N") + Key(qa, "ma", "M") + Key(qb, "ma", "Say \"\"why\"\"")),
              "      <%= WX_AnsErr(True, 1, Array(\"Q0002nm\",\"N\",\"Q0002ma\",\"Say "
              "\"\"why\"\"\"))%>\r\n");
    EXPECT_EQ(row(""), "      <%= WX_AnsErr(True, 1, Empty)%>\r\n");
    // The space above of the first tile decides; one tile alone with a span.
    TILE_REF second = Ref(2);
    // second points at the body's own record, so the 150 twips (10 pixels at 15 twips each) stay
    // in force for the calls below, the preview among them. Until here tile 2 had no space above,
    // and its call stood outside a cell.
    LaidOutSpaceAbove(&second, 150);
    EXPECT_EQ(Html([&](WEB_OUT* o) {
                  return Web_WriteAnsErrRow31(web, o, paged.body, 2, 2, 4, nullptr, set, "");
              }),
              "      <tr>\r\n         <td  colspan=\"4\" height=\"10\"><%= WX_AnsErr(False, 0, "
              "Empty)%></td>\r\n      </tr>\r\n");
    // The preview: a spacer cell of the height, no calls.
    web->flagsA |= WEB_A_STATIC_FORM;
    EXPECT_EQ(row(""), "      <tr>\r\n         <td width=\"100%\" height=\"10\">&nbsp;</td>\r\n"
                       "      </tr>\r\n");
    // A single tile without a span is refused.
    EXPECT_EQ(Html([&](WEB_OUT* o) {
                  return Web_WriteAnsErrRow31(web, o, paged.body, 2, 2, 0, nullptr, set, "");
              }),
              "");
    EXPECT_EQ(TopErr(), MVERR_RANGE);
    Clear();
}

TEST_F(Tiles, GridQuestionsInGridOrder) {
    const int s = AddScale(SC_WRITTEN);
    const int q1 = AddQ(s, "a"), q2 = AddQ(s, "b"), q3 = AddQ(s, "c"), q4 = AddQ(s, "d");
    const int g = AddGrid(2, 2, {int16_t(q1), int16_t(q2), int16_t(q3), int16_t(q4)});
    Place(GridTile(g, {1, 2}, {1, 2}, ENTRY_WRITE_IN), 1, 0, 6000);
    BuildPages();
    // The list runs 4, 1, 3 but the call must name 1, 3, 4: the grid's order leads, not the
    // list's. Question 2 has no test and adds nothing to the array, yet it is still marked in the
    // set.
    const std::string tests = Key(q4, "em", "4") + Key(q1, "em", "1") + Key(q3, "em", "3");
    EXPECT_EQ(Html([&](WEB_OUT* o) {
                  return Web_WriteAnsErrRow31(web, o, paged.body, 1, 1, 3, nullptr, set,
                                              tests.c_str());
              }),
              "      <%= WX_AnsErr(True, 3, Array(\"Q0001em\",\"1\",\"Q0003em\",\"3\","
              "\"Q0004em\",\"4\"))%>\r\n");
    EXPECT_TRUE(InSet(q1) && InSet(q2) && InSet(q3) && InSet(q4));
}

TEST_F(Tiles, RawHtmlTileStandsAlone) {
    TILE_REF* raw = Graphic(GFX_TEXT, "<b>Our</b> <i>own</i>");
    raw->graphic->flags |= GFX_WEB_PLAIN;
    Place(raw, 1, 0, 6000);
    const int q = AddQ(AddScale(SC_WRITTEN), "Next to it");
    // Placed beside the raw tile, yet the first group must end at tile 1: the raw text is written
    // without a table, so tile 2 opens a group of its own.
    Place(QstTile(q, ENTRY_WRITE_IN), 1, 0, 6000, true);
    BuildPages();
    int t = 1;
    EXPECT_EQ(Group(&t), "\r\n<b>Our</b> <i>own</i>\r\n");
    EXPECT_EQ(t, 1);
    t = 2;
    const std::string next = Group(&t);
    EXPECT_EQ(next.rfind("\r\n<!-- Tile 2:                 -->\r\n\r\n      <table width=", 0), 0u);
    EXPECT_EQ(t, 2);
}

TEST_F(Tiles, InvisibleQuestionsAreHiddenFields) {
    int q[3];
    for (int i = 0; i < 3; ++i) {
        q[i] = AddQ(AddScale(SC_WRITTEN));
        // Each tile after the first is beside the one before it, which makes the three one group.
        // Each question gets a new scale, hence S033 to S035.
        Place(QstTile(q[i], ENTRY_NO_VISIBLE), 1, 0, 3000, i > 0);
    }
    BuildPages();
    int t = 1;
    const std::string text = Group(&t);
    EXPECT_EQ(t, 3);
    EXPECT_EQ(text,
              "\r\n<!-- Tiles 1 to 3:          -->\r\n\r\n"
              "      <input name=\"Q0001S033W\" type=\"hidden\"<%=WX_TextHidden(\"Q0001\")%>>\r\n"
              "      <input name=\"Q0002S034W\" type=\"hidden\"<%=WX_TextHidden(\"Q0002\")%>>\r\n"
              "      <input name=\"Q0003S035W\" type=\"hidden\"<%=WX_TextHidden(\"Q0003\")%>>\r\n");
    for (int i : q)
        EXPECT_TRUE(InSet(i));
    // In the answer summary only the comment.
    web->flagsD |= WEB_D_ANS_SUMMARY;
    t = 1;
    EXPECT_EQ(Group(&t), "\r\n<!-- Answer Summary Tiles 1 to 3:          -->\r\n\r\n");
    // The flag has to go before the next check, since summary mode lifts the need for a question
    // set.
    web->flagsD &= ~WEB_D_ANS_SUMMARY;
    // Outside the preview and the summary the page's sets are required.
    char errName[261] = {};
    t = 1;
    EXPECT_EQ(Html([&](WEB_OUT* o) {
                  return Web_WriteTiles31(web, o, paged.body, &t, nullptr, nullptr, nullptr, "",
                                          errName);
              }),
              "");
    EXPECT_EQ(TopErr(), MVERR_RANGE);
    Clear();
}

TEST_F(Tiles, AnswerSummaryOfEarlierPages) {
    for (int page = 1; page <= 3; ++page)
        Place(QstTile(AddQ(AddScale(SC_WRITTEN), "Asked"), ENTRY_WRITE_IN), page, 0, 6000);
    Place(Graphic(GFX_ANS_SUMMARY), 3, 0, 6000);
    BuildPages();
    // Page entries come from the page list, so this follows BuildPages. The flag keeps page 2 out
    // of the summary, with a comment in its place.
    Doc_GetPage(&paged, 2)->flags |= 1u << 13;
    char errName[261] = {};
    const TILE_REF summary = Ref(4);
    const std::string text = Html([&](WEB_OUT* o) {
        return Web_WriteAnswerSummary31(web, o, paged.body, &summary, 3, errName);
    });
    const std::string rule = "<p><hr size=\"1\" noshade color=\"000000\" align=\"left\"></p>\r\n";
    EXPECT_EQ(text.rfind("\r\n<% '------------ Answer Summary of page 1 ------------\r\n\r\n"
                         "If WX_RespondentDidPage(1) Then\r\n   %>\r\n" +
                             rule + "\r\n<!-- Answer Summary Tile 1:                 -->\r\n",
                         0),
              0u);
    EXPECT_TRUE(Has(text, "\r\n<% ' Ends Answer Summary of page 1:\r\n   End If   %>\r\n"
                          "\r\n<!----------- Answer Summary of page 2 was excluded -->"));
    const std::string tail =
        "\r\n<!----------- Answer Summary of page 2 was excluded -->\r\n" + rule;
    EXPECT_EQ(text.compare(text.size() - tail.size(), tail.size(), tail), 0);
    // One rule stands inside page 1's If block and one at the end; the excluded page adds none.
    // Page 3, which holds the summary, is not listed.
    EXPECT_EQ(Count(text, rule), 2u);
    EXPECT_FALSE(Has(text, "Tile 2:"));
    EXPECT_FALSE(Has(text, "WX_AnsErr"));
    // Summary mode must be off again after the call, or tiles written later would lose their
    // fields, as the invisible questions do under that flag.
    EXPECT_FALSE(WebSet_IsAnsSummary(web));
}

TEST_F(Tiles, NextAnswerTestLine) {
    const std::string list = Key(12, "em", "A") + Key(13, "nm", "B") + Key(12, "ma", "C");
    const char* pos = list.c_str();
    // pos is left on the opening quote, past the line break, and the length 13 does not count the
    // break. As the key begins with the break, the next call cannot find the same line again; it
    // passes question 13 and stops at the ma line.
    EXPECT_EQ(Web_NextAnsTestLine(web, "\r\n\"Q0012", &pos), 13);
    EXPECT_EQ(std::string(pos, 13), "\"Q0012em\",\"A\"");
    EXPECT_EQ(Web_NextAnsTestLine(web, "\r\n\"Q0012", &pos), 13);
    EXPECT_EQ(std::string(pos, 13), "\"Q0012ma\",\"C\"");
    EXPECT_EQ(Web_NextAnsTestLine(web, "\r\n\"Q0012", &pos), 0);
    // A key without the leading break and quote is refused. The result is 0, as when nothing is
    // found, so only the error tells the two apart.
    EXPECT_EQ(Web_NextAnsTestLine(web, "Q0012", &pos), 0);
    EXPECT_EQ(TopErr(), MVERR_RANGE);
    Clear();
}

TEST_F(Tiles, BlankQuestion) {
    struct {
        int layout;
        const char* text;
        int blank;
    } cases[] = {
        {ENTRY_NO_VISIBLE, nullptr, 1},
        {ENTRY_NO_VISIBLE, "Seen", 0},
        {ENTRY_WRITE_IN, nullptr, 0},
    };
    for (const auto& c : cases) {
        // Blank takes both conditions, no visible entry and no text; either one alone gives 0.
        TILE_REF* t = QstTile(AddQ(AddScale(SC_WRITTEN), c.text), c.layout);
        EXPECT_EQ(Tile_IsBlankQuestion(t), c.blank) << c.layout;
    }
    EXPECT_EQ(Tile_IsBlankQuestion(Graphic(GFX_TEXT)), 0);
    EXPECT_EQ(Tile_IsBlankQuestion(nullptr), 0);
    // A question tile of a question the store does not hold shows nothing.
    TILE_REF* gone = QstTile(1, ENTRY_NO_VISIBLE);
    gone->qst->qstNum = 999;
    EXPECT_EQ(Tile_IsBlankQuestion(gone), 1);
}

} // namespace
