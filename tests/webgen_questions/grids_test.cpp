// Grid tiles: heading blocks, rows, dividers, shading and shuffled rows.
#include "questions_fixture.h"
#include "webgen/web_gridtile.h"

namespace {

class Grids : public QuestionsTest {
protected:
    // Four fruit questions on a scale of three boxes (or the given one) in a
    // grid of one column; the tile shows the rows listed, heading 0 being
    // "Others", with labels above the boxes.
    TILE_REF* Fruit(std::vector<int16_t> rows, int scale = 0) {
        if (!scale) scale = CheckScale(3);
        int16_t q[4];
        for (int16_t& n : q)
            n = int16_t(AddQ(scale));
        const int g = AddGrid(4, 1, {q[0], q[1], q[2], q[3]});
        GRID_RCD* gr = Qst_GridSlot(store, g);
        gr->rowLabels = Labels({"Apples", "Pears", "Plums", "Figs"});
        gr->colHeads = Labels({"How much?"});
        TILE_REF* t = GridTile(g, rows, {0, 1}, ENTRY_CHECKBOXES);
        PACKEDSTR* heads = nullptr;
        ReplaceStrIdxPS(&heads, "Others", 0);
        t->grid->p96 = heads;
        ColumnBoxes(t, 1, LABEL_HORIZONTAL_ABOVE);
        return t;
    }
    // Two questions in each of two rating columns (1 to 5, low and high end
    // labels only), a question row, the heading block, a question row.
    TILE_REF* Ratings() {
        const int rate = RatingScale(1, 5, {"Poor", "", "Great"});
        int16_t q[4];
        for (int16_t& n : q)
            n = int16_t(AddQ(rate));
        const int g = AddGrid(2, 2, {q[0], q[1], q[2], q[3]});
        GRID_RCD* gr = Qst_GridSlot(store, g);
        gr->rowLabels = Labels({"Taste", "Price"});
        gr->colHeads = Labels({"Now", "Then"});
        TILE_REF* t = GridTile(g, {1, 0, 2}, {0, 1, 2}, ENTRY_CHECKBOXES);
        ColumnBoxes(t, 1, LABEL_HORIZONTAL_ABOVE);
        ColumnBoxes(t, 2, LABEL_HORIZONTAL_ABOVE);
        return t;
    }
    std::string Write(TILE_REF* t, int* gridSets = nullptr, int* result = nullptr) {
        int sets = 0, scSets = 0;
        std::string html = Html(
            [&](WEB_OUT* o) {
                return Web_WriteGridTile31(web, o, t, 2, &sets, &scSets, 0, nullptr, nullptr);
            },
            result);
        if (gridSets) *gridSets = sets;
        EXPECT_EQ(scSets, 0);
        return html;
    }
};

TEST_F(Grids, ShuffledRows) {
    TILE_REF* t = Fruit({0, 1, 2, 3});
    Grid_TileSetOptFlagC(t, 1);
    int sets = 0;
    ExpectGolden("grid_shuffled.htm", Write(t, &sets));
    EXPECT_EQ(sets, 1);

    // A heading row after the third item row: sets 0 and 1, the heading
    // written in place.
    t = Fruit({0, 1, 2, 3, -1, 4});
    Grid_TileSetOptFlagC(t, 1);
    const std::string html = Write(t, &sets);
    EXPECT_EQ(sets, 2);
    EXPECT_NE(
        html.find("      <% WX_RndGridSetNumSets 0, 3\r\n         WX_RndGridSetNumSets 1, 1\r\n"),
        std::string::npos);
    EXPECT_NE(
        html.find("WX_RndGridSetSet 1, 1, Array(\"<span class=\"\"question\"\">Figs</span>\""),
        std::string::npos);
    EXPECT_NE(html.find("<span class=\"question\">Others</span>"), std::string::npos);
    EXPECT_NE(html.find("      <% WX_RndGridClear 0 %>\r\n      <% WX_RndGridClear 1 %>\r\n"),
              std::string::npos);

    // In the preview the rows stay in their order, with no server block.
    web->flagsA |= WEB_A_STATIC_FORM;
    const std::string preview = Write(t, &sets);
    EXPECT_EQ(preview.find("<%"), std::string::npos);
    EXPECT_LT(preview.find(">Plums<"), preview.find(">Others<"));
    EXPECT_NE(preview.find("name=\"Q0008S"), std::string::npos);
    EXPECT_EQ(sets, 0);
}

TEST_F(Grids, ShuffledWriteInColumn) {
    const int number = AddScale(SC_NUMBERS);
    const int q1 = AddQ(number), q2 = AddQ(number);
    const int g = AddGrid(2, 1, {int16_t(q1), int16_t(q2)});
    Qst_GridSlot(store, g)->rowLabels = Labels({"Cats", "Dogs"});
    TILE_REF* t = GridTile(g, {1, 2}, {0, 1}, ENTRY_WRITE_IN);
    Grid_TileSetOptFlagC(t, 1);
    const std::string html = Write(t);
    EXPECT_NE(html.find("         WX_RndGridSetSet 0, 2, Array(\"<span class=\"\"question\"\">Dogs"
                        "</span>\",\"Q0002\",\"Q0002S033N\")\r\n"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("<input name=\"<%=WX_RndGridGetStr(0,2,3)%>\" type=\"text\" size=\"6\" "
                        "maxlength=\"50\" class=\"wxauto-input-text\""
                        "<%=WX_TextHidden(WX_RndGridGetStr(0,2,2))%>></td>"),
              std::string::npos)
        << html;
    // Answer summary: the write-in becomes the summary call in a span.
    web->flagsD |= WEB_D_ANS_SUMMARY;
    Grid_TileSetOptFlagC(t, 0);
    EXPECT_NE(
        Write(t).find("<td width=\"80\" align=\"center\" class=\"pad-bkgnd-1\"><span "
                      "class=\"wxauto-input-text\"><%=WX_TextAnsSumm(\"Q0001\")%></span></td>"),
        std::string::npos);
}

TEST_F(Grids, ShuffledRowsRefuseAnOtherBox) {
    TILE_REF* t = Fruit({0, 1, 2}, CheckScale(2, true));
    Grid_TileSetOptFlagC(t, 1);
    int rc = 0;
    Write(t, nullptr, &rc);
    EXPECT_EQ(rc, 0xD005);
    EXPECT_EQ(FirstErr().second, 0xD005);
    Clear();
}

TEST_F(Grids, DividersBandsAndEndLabels) {
    TILE_REF* t = Ratings();
    t->grid->gridWord |= 2u << 10; // red lines between the scales
    Grid_TileSetBoxStyle(t, GRID_STYLE_BANDS);
    // Item rows indented by 300 twips: a sub-column of 20 pixels before
    // their labels.
    RowIndents(t, {300, 0, 300}, {0, 0, 0});
    ExpectGolden("grid_rating_bands.htm", Write(t));

    // Full-width rows: 2 cells more for the divider; the answer-error row
    // gets the same span.
    int n = 0;
    TILE_REF* inBody = InBody(t, &n);
    const auto errorRow = [&] {
        int sets = 0, scSets = 0;
        const std::string html = Html([&](WEB_OUT* o) {
            return Web_WriteGridTile31(web, o, inBody, 2, &sets, &scSets, n, nullptr, nullptr);
        });
        return html.substr(0, html.find("\r\n") + 2);
    };
    EXPECT_EQ(errorRow(), "      <%= WX_AnsErr(True, 17, Empty)%>\r\n");
    inBody->grid->gridWord &= uint16_t(~(7u << 10));
    EXPECT_EQ(errorRow(), "      <%= WX_AnsErr(True, 15, Empty)%>\r\n");
    t = inBody; // the body holds the tile now

    // Alternate shading on: the second row takes the second colour.
    paged.flags |= 1u << 4;
    const std::string shaded = Write(t);
    EXPECT_NE(shaded.find("class=\"pad-bkgnd-3\"><span class=\"question\">Price</span>"),
              std::string::npos);
}

TEST_F(Grids, SpacerBeforeHeadingsOnlyBelowTheFirstRow) {
    TILE_REF* first = Fruit({0, 1});
    EXPECT_EQ(Write(first).find("height=\"8\""), std::string::npos);
    TILE_REF* later = Fruit({1, 0, 2});
    EXPECT_NE(Write(later).find("<td colspan=\"6\" height=\"8\">"), std::string::npos);
}

TEST_F(Grids, GapCellsRefuseBadArguments) {
    TILE_REF* t = Fruit({0, 1});
    int carried = -5;
    struct {
        int col, divider;
    } cases[] = {{0, 5}, {1, 0}, {-1, 0}};
    for (const auto& c : cases) {
        Grid_TileRestartRows(t);
        Grid_TileRestartCols(t);
        Html([&](WEB_OUT* o) {
            return Web_WriteGridGapCells(web, o, t, c.col, "", 3, c.divider, nullptr, &carried);
        });
        EXPECT_EQ(FirstErr(), std::make_pair(0xD1C5, 0xD005)) << c.col;
        Clear();
    }
}

} // namespace
