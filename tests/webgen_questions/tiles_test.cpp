// Question tiles: the text row, spacer and answer rows, the indent column
// and the answer beside the text.
#include "questions_fixture.h"
#include "webgen/web_qtile.h"

namespace {

// Writes question tiles to HTML, stacked or with the answer beside the text, and checks the
// markup, widths and error codes that come back. A test builds a question on a scale, wraps it in
// a tile, sets the tile's fields directly and passes it to Write, which picks one of the two
// writers and starts with its own zeroed set counter. Short results are compared as strings and
// long ones with golden files. Since a tile stays usable after a write, some tests change one
// field and write it again to see what that field alone does.
class Tiles : public QuestionsTest {
protected:
    std::string Write(TILE_REF* t, bool beside = false, int tileIndex = 0, int* result = nullptr) {
        int sets = 0;
        return Html(
            [&](WEB_OUT* o) {
                return beside
                           ? Web_WriteQstTileBeside31(web, o, t, 2, &sets, tileIndex, nullptr, "")
                           : Web_WriteQstTile31(web, o, t, 2, &sets, tileIndex, nullptr, "");
            },
            result);
    }
};

TEST_F(Tiles, HiddenQuestionWithoutText) {
    TILE_REF* t = QstTile(AddQ(AddScale(SC_WRITTEN)), ENTRY_NO_VISIBLE);
    EXPECT_EQ(Write(t), "         <tr>\r\n"
                        "            <td class=\"wxauto-scale-space\">&nbsp;</td>\r\n"
                        "         </tr>\r\n"
                        "         <tr>\r\n"
                        "            <td><input name=\"Q0001S033W\" type=\"hidden\""
                        "<%=WX_TextHidden(\"Q0001\")%>></td>\r\n"
                        "         </tr>\r\n");
}

TEST_F(Tiles, TextIndents) {
    // Indents become pixels at 15 units to one, so 300 gives 20px and -150 gives -10px. TILE_AUTO
    // leaves its property out, and with both on auto there is no div at all.
    struct {
        int left, first;
        std::string div;
    } cases[] = {
        {TILE_AUTO, TILE_AUTO, ""},
        {300, -150, "<div style=\"text-indent: -10px; margin-left: 20px\">"},
        {TILE_AUTO, 150, "<div style=\"text-indent: 10px\">"},
        {450, TILE_AUTO, "<div style=\"margin-left: 30px\">"},
    };
    TILE_REF* t = QstTile(AddQ(AddScale(SC_WRITTEN), "Why?"), ENTRY_WRITE_IN);
    WEB_QINFO info{};
    ASSERT_EQ(WebQ_GetInfo(web, t, &info), 0);
    for (const auto& c : cases) {
        // Both indents are set on each pass because the cases share one tile, and a value left
        // from the case before would show up in the next.
        t->para->leftIndent = int16_t(c.left);
        t->para->firstIndent = int16_t(c.first);
        const std::string text = "<span class=\"question\">Why?</span>";
        EXPECT_EQ(Html([&](WEB_OUT* o) { return Web_WriteQstText31(web, o, t, 1, &info); }),
                  c.div.empty() ? text : c.div + text + "</div>");
    }
}

TEST_F(Tiles, BoxColumnsAndTheIndentColumn) {
    // Two box columns: box, label, gap, box, label cells.
    TILE_REF* q = QstTile(AddQ(CheckScale(4), "Pick"), ENTRY_CHECKBOXES);
    BoxColumns(q, 2, {1, 3});
    // The answer-error row above the tile spans its columns too.
    int n = 0;
    TILE_REF* t = InBody(q, &n);
    std::string html = Write(t, false, n);
    // Searching backwards from position 0 can match only at the very start, so this also proves
    // that nothing is written before the error row.
    EXPECT_EQ(html.rfind("      <%= WX_AnsErr(True, 5, Empty)%>\r\n", 0), 0u);
    // Two columns of box and label plus the gap between them make 2 * 2 + 1 = 5 cells.
    EXPECT_NE(html.find("<td colspan=\"5\" valign=\"top\"><span class=\"question\">Pick"),
              std::string::npos);
    EXPECT_EQ(html.find("rowspan"), std::string::npos);
    // An answer indent of 20 pixels: one more column, its cell spanning the
    // spacer and answer rows of both answer rows.
    t->ans->calcIndent = 300;
    html = Write(t, false, n);
    // The indent column raises the span from 5 to 6. Below, rowspan 4 is two answer rows times a
    // spacer and an answer row each.
    EXPECT_EQ(html.rfind("      <%= WX_AnsErr(True, 6, Empty)%>\r\n", 0), 0u);
    EXPECT_NE(html.find("<td colspan=\"6\" valign=\"top\">"), std::string::npos);
    EXPECT_NE(
        html.find("         <tr>\r\n            <td rowspan=\"4\" width=\"20\">&nbsp;</td>\r\n"
                  "\r\n            <td colspan=\"5\" class=\"wxauto-scale-space\">"),
        std::string::npos);
}

TEST_F(Tiles, ThreeAnswerRows) {
    // Three boxes in three columns, the Other row and the n/a row.
    TILE_REF* t = QstTile(AddQ(CheckScale(3, true, true), "Which one?"), ENTRY_CHECKBOXES);
    BoxColumns(t, 3, {0, 1, 2});
    OtherArea(t, 1500);
    t->ans->calcIndent = 150;
    ExpectGolden("tile_three_rows.htm", Write(t));
}

TEST_F(Tiles, AnswerBesideTheText) {
    TILE_REF* t = QstTile(AddQ(CheckScale(2), "Yes or no?"), ENTRY_CHECKBOXES, true);
    BoxColumns(t, 1, {1});
    int textW = 0, ansW = 0;
    // The split lies halfway between the text's right (3000) and the
    // answer's left (3600).
    EXPECT_EQ(Web_QstTileWidths(web, t, &textW, &ansW), 180);
    // Halfway between 3000 and 3600 is 3300, and 3300 / 15 gives 220 pixels for the text.
    EXPECT_EQ(textW, 220);
    ExpectGolden("tile_beside.htm", Write(t, true));
}

TEST_F(Tiles, Refusals) {
    TILE_REF* t = QstTile(AddQ(CheckScale(2)), ENTRY_CHECKBOXES);
    Web_SetSurveyMode(web, 4);
    int rc = 0;
    EXPECT_EQ(Write(t, false, 0, &rc), "");
    EXPECT_EQ(rc, 0xD011);
    EXPECT_EQ(FirstErr(), std::make_pair(0xD193, 0xD011));
    // The first refusal is cleared so that FirstErr below reports the second one.
    Clear();
    // The mode changes from the refused 4 before the grid tile is tried, so the next error comes
    // from another check, as its different pair of codes shows.
    Web_SetSurveyMode(web, 22);
    refs.emplace_back();
    Tile_NewRef(&refs.back(), TILE_KIND_GRID, 1, nullptr, store);
    Write(&refs.back(), true, 0, &rc);
    EXPECT_EQ(FirstErr(), std::make_pair(0xD198, 0xD005));
    Clear();
}

TEST_F(Tiles, PreviewHoldsNoServerCall) {
    web->flagsA |= WEB_A_STATIC_FORM;
    const int sc = CheckScale(4, true, true, true);
    TILE_REF* boxes = QstTile(AddQ(sc, "Which?"), ENTRY_CHECKBOXES);
    boxes->box->flags |= uint32_t(BOX_ORDER_RANDOM) << 21;
    BoxColumns(boxes, 2, {1, 3});
    OtherArea(boxes, 1500);
    TILE_REF* text = QstTile(AddQ(AddScale(SC_WRITTEN), "Why?"), ENTRY_WRITE_IN);
    // These two bits are the only setup that sets this write-in apart from the one-line box below,
    // besides the question text.
    text->ans->flags |= 3u << 8;
    TILE_REF* list = QstTile(AddQ(CheckScale(3, true)), ENTRY_PULLDOWN);
    TILE_REF* line = QstTile(AddQ(AddScale(SC_WRITTEN), "Name?"), ENTRY_WRITE_IN);
    for (TILE_REF* t : {boxes, text, list, line}) {
        const std::string html = Write(t);
        EXPECT_EQ(html.find("<%"), std::string::npos) << html;
        EXPECT_EQ(html.find("textlimit"), std::string::npos) << html;
        // Empty output would pass both searches above, so it has to be ruled out separately.
        EXPECT_FALSE(html.empty());
    }
    // The one-line box ends where its attributes end.
    EXPECT_NE(Write(line).find("maxlength=\"10000\" class=\"wxauto-input-text\"></td>\r\n"),
              std::string::npos)
        << Write(line);
}

} // namespace
