// Answer cells: write-in boxes, lists, boxes in their layouts, the Other and
// n/a rows and shuffled scales.
#include "questions_fixture.h"
#include "webgen/web_qcells.h"

namespace {

// Builds a tile, works out its layout with Info and checks the cells written for single answer
// rows. Tile options must be set before Info is called, since row counts and the like are taken
// from the tile as it stands then.
class Cells : public QuestionsTest {
protected:
    // The cells of answer row r of a tile at level 2.
    std::string Row(TILE_REF* t, WEB_QINFO* info, int r, int cols = 0, int* sets = nullptr) {
        int own = 0;
        return Html([&](WEB_OUT* o) {
            return Web_WriteAnsCells31(web, o, t, info, r, cols, "", 2, nullptr,
                                       sets ? sets : &own);
        });
    }
    WEB_QINFO Info(TILE_REF* t) {
        WEB_QINFO info{};
        EXPECT_EQ(WebQ_GetInfo(web, t, &info), 0);
        return info;
    }
    static void OneLine(TILE_REF* t) { t->box->layout24 = 3000; }
    // The ordering field starts at bit 21. Its old value is cleared first, or the OR would mix the
    // two.
    static void Shuffle(TILE_REF* t) {
        t->box->flags = (t->box->flags & ~BOX_F_ORDERING) | (uint32_t(BOX_ORDER_RANDOM) << 21);
    }
};

TEST_F(Cells, WriteInSizesAndLengths) {
    const int written = AddScale(SC_WRITTEN), longText = AddScale(SC_WRITTEN);
    const int patterned = AddScale(SC_WRITTEN), number = AddScale(SC_NUMBERS);
    Sc(longText)->flags |= 3u << 7;
    Sc(patterned)->pattern = projutil::DupStr(&Util(), "000-00");
    struct {
        int scale, scaleNum, lines;
        std::string cell;
    } cases[] = {
        {written, 5, 0,
         "      <td width=\"100\"><input name=\"Q0001S005W\" type=\"text\" size=\"9\" "
         "maxlength=\"10000\" class=\"wxauto-input-text\"<%=WX_TextHidden(\"Q0001\")%>></td>\r\n"},
        {written, 2, 0, "size=\"9\" maxlength=\"200\" "},
        {patterned, 5, 0, "size=\"9\" maxlength=\"6\" "},
        {number, 5, 0, "size=\"9\" maxlength=\"50\" "},
        // Entry lines make a text area of a written answer only.
        {number, 5, 3, "<input name=\"Q0001S005N\" type=\"text\" size=\"9\" "},
        {written, 5, 2, "<textarea name=\"Q0001S005W\" wrap=\"virtual\" rows=\"2\" cols=\"8\" "},
        {longText, 5, 0,
         "      <td width=\"100\"><textarea name=\"Q0001S005W\" wrap=\"virtual\" rows=\"3\" "
         "cols=\"8\" class=\"wxauto-input-text\" "
         "onKeyUp=\"textlimit(this.form.Q0001S005W,10000);\">"
         "<%=WX_Textarea(\"Q0001\")%></textarea></td>\r\n"},
    };
    for (const auto& c : cases) {
        QST_STORE* s = store;
        // Removing number 1 until none is left empties the store, so each case's question is
        // number 1 again, as the expected names need.
        while (Qst_Count(s) > 0)
            Qst_Remove(s, 1);
        TILE_REF* t = QstTile(AddQ(c.scale), ENTRY_WRITE_IN);
        t->ans->flags = uint16_t((t->ans->flags & ~ANS_F_LINES) | (c.lines << 8));
        WEB_QINFO info = Info(t);
        // 1500 twips at 15 a pixel. The scale number is replaced too, so field names read S005
        // whatever number the scale got. The length limit follows it: a written answer gets 10000
        // with 5 and 200 with 2.
        info.width = 1500; // 100 pixels
        info.scaleNum = int16_t(c.scaleNum);
        const std::string html = Row(t, &info, 1);
        if (c.cell.rfind("      <td", 0) == 0)
            EXPECT_EQ(html, c.cell);
        else
            EXPECT_NE(html.find(c.cell), std::string::npos) << c.cell << "\n" << html;
    }
}

TEST_F(Cells, ListSizes) {
    // The list height is not simply the box count: 8 boxes show 8 lines, 12 show 4 and 60 show 15,
    // while a line count set on the tile wins (60 boxes, 2 lines). A pull-down starts with a
    // "Select One" entry of value 999.
    struct {
        int boxes, lines, layout;
        std::string select;
    } cases[] = {
        {8, 0, ENTRY_LIST, "<select name=\"Q0001S"},
        {8, 0, ENTRY_LIST, " size=\"8\" class=\"wxauto-input-select\">"},
        {12, 0, ENTRY_LIST, " size=\"4\" "},
        {60, 0, ENTRY_LIST, " size=\"15\" "},
        {60, 2, ENTRY_LIST, " size=\"2\" "},
        {12, 0, ENTRY_PULLDOWN,
         "C\" class=\"wxauto-input-select\">\r\n         <option value=\"999\""
         "<%=WX_Selected(\"Q0001\",999)%>>Select One\r\n         <option "
         "value=\"1\"<%=WX_Selected(\"Q0001\",1)%>>Box 1"},
    };
    for (const auto& c : cases) {
        while (Qst_Count(store) > 0)
            Qst_Remove(store, 1);
        TILE_REF* t = QstTile(AddQ(CheckScale(c.boxes)), c.layout);
        t->ans->flags = uint16_t((t->ans->flags & ~ANS_F_LINES) | (c.lines << 8));
        WEB_QINFO info = Info(t);
        const std::string html = Row(t, &info, 1);
        EXPECT_NE(html.find(c.select), std::string::npos) << c.select << "\n" << html;
    }
    // Multiple answers cannot be listed.
    TILE_REF* t = QstTile(AddQ(CheckScale(3, false, false, true)), ENTRY_LIST);
    WEB_QINFO info = Info(t);
    Row(t, &info, 1);
    EXPECT_EQ(FirstErr(), std::make_pair(0xD197, 0xD005));
    Clear();
}

TEST_F(Cells, AnswerSummaryOfARadioQuestion) {
    TILE_REF* t = QstTile(AddQ(CheckScale(4)), ENTRY_CHECKBOXES);
    WEB_QINFO info = Info(t);
    web->flagsD |= WEB_D_ANS_SUMMARY;
    // The 2 passed in gives Box 3 with value 3, so boxes count from 0 here. The summary writes a
    // mark and the label, with no input to change.
    EXPECT_EQ(Html([&](WEB_OUT* o) {
                  return Web_WriteBoxPlain(web, o, t, &info, 2, 1, nullptr, nullptr);
              }),
              "<%=WX_CheckedAnsSumm(\"Q0001\",3)%><span class=\"answer\">Box 3</span>");
}

TEST_F(Cells, BoxesInColumns) {
    // Two columns of two boxes, then the Other row and the n/a box alone.
    TILE_REF* t = QstTile(AddQ(CheckScale(4, true, true)), ENTRY_CHECKBOXES);
    // The numbers are the last box of each column, counted from 0: {1, 3} puts boxes 1 and 2 in
    // the first column, 3 and 4 in the second. That makes two rows of boxes, then Other as row 3
    // and n/a as row 4.
    BoxColumns(t, 2, {1, 3});
    OtherArea(t, 1500);
    WEB_QINFO info = Info(t);
    EXPECT_EQ(info.rows, 4);
    EXPECT_EQ(info.otherRow, 3);
    // Of the 5 columns the button takes one and the label with its text box spans 4. Ids go on
    // after the boxes' Q1-0 to Q1-3, so Other is Q1-4 and n/a Q1-5, but their values are 254 and
    // 253.
    EXPECT_EQ(Row(t, &info, 3, 5),
              "      <td><input type=\"radio\" name=\"Q0001S033C\" id=\"Q1-4\" value=\"254\""
              "<%=WX_Checked(\"Q0001\",254)%> onclick=\"if (this.checked) Q0001S033CO.focus( )\">"
              "</td><td colspan=\"4\"><label for=\"Q1-4\"><span class=\"answer\">Other</span>"
              "</label>:\r\n            &nbsp;<input name=\"Q0001S033CO\" type=\"text\" size=\"9\" "
              "maxlength=\"200\"<%=WX_Other(\"Q0001\")%> onkeypress=\"setradio(this.form, "
              "'Q0001S033', '254')\"></td>\r\n");
    EXPECT_EQ(Row(t, &info, 4, 5),
              "\r\n      <td width=\"26\" valign=\"top\"><input type=\"radio\" name=\"Q0001S033C\" "
              "id=\"Q1-5\" value=\"253\"<%=WX_Checked(\"Q0001\",253)%> onclick=\"if (this.checked) "
              "clearques(this.form, 'Q0001S033')\"></td>\r\n      <td width=\"67\" valign=\"top\" "
              "style=\"padding-top: 2px;\"><label for=\"Q1-5\"><span "
              "class=\"answer\">N/A</span></label></td>\r\n");

    // A second column shorter than the first: a filler cell in its place.
    TILE_REF* s = QstTile(AddQ(CheckScale(3)), ENTRY_CHECKBOXES);
    // Column 1 ends at box 2 and column 2 at box 3, so row 2 holds box 2 (id Q2-1) and nothing
    // beside it.
    BoxColumns(s, 2, {1, 2});
    WEB_QINFO short2 = Info(s);
    EXPECT_EQ(short2.rows, 2);
    const std::string row2 = Row(s, &short2, 2);
    EXPECT_NE(row2.find("id=\"Q2-1\""), std::string::npos);
    EXPECT_EQ(row2.substr(row2.size() - 37), "\r\n      <td colspan=\"3\">&nbsp;</td>\r\n");
}

TEST_F(Cells, MultipleAnswersWithOtherAndNa) {
    TILE_REF* t = QstTile(AddQ(CheckScale(2, true, true, true)), ENTRY_CHECKBOXES);
    OneLine(t);
    OtherArea(t, 1500);
    WEB_QINFO info = Info(t);
    EXPECT_EQ(info.rows, 3);
    ExpectGolden("cells_multi_other_na.htm",
                 Row(t, &info, 1) + Row(t, &info, 2) + Row(t, &info, 3));
}

TEST_F(Cells, RatingValuesFromTheMinimum) {
    TILE_REF* t = QstTile(AddQ(RatingScale(0, 4)), ENTRY_CHECKBOXES);
    OneLine(t);
    WEB_QINFO info = Info(t);
    const std::string html = Row(t, &info, 1);
    size_t at = 0;
    for (int v = 0; v <= 4; ++v) {
        // The search goes on from the last hit, so the values must also come in rising order.
        // After a miss the position is npos, and the later values fail too.
        at = html.find("value=\"" + std::to_string(v) + "\"<%=WX_Checked(\"Q0001\"," +
                           std::to_string(v) + ")%>",
                       at);
        EXPECT_NE(at, std::string::npos) << v;
    }
    EXPECT_EQ(html.find("value=\"5\""), std::string::npos);
}

TEST_F(Cells, ShuffledScaleSplitAtAHeading) {
    const int sc = CheckScale(6, false, false, false, 0,
                              {"Red", "Green", "Blue", "Warm colours", "Orange", "Yellow"});
    // Box 4, "Warm colours", becomes a heading and parts the scale: Red, Green and Blue shuffle
    // among themselves, as do Orange and Yellow. These are the 2 sets counted below.
    Heading(sc, 4);
    TILE_REF* t = QstTile(AddQ(sc), ENTRY_CHECKBOXES);
    OneLine(t);
    Shuffle(t);
    WEB_QINFO info = Info(t);
    int sets = 0;
    ExpectGolden("cells_shuffled_scale.htm", Row(t, &info, 1, 0, &sets));
    EXPECT_EQ(sets, 2);
    // Kept in order by the value order, and in the preview.
    Sc(sc)->boxes->flags |= 1u << 1;
    EXPECT_EQ(Row(t, &info, 1).find("WX_RndSc"), std::string::npos);
    Sc(sc)->boxes->flags &= ~kBoxOrderMask;
    web->flagsA |= WEB_A_STATIC_FORM;
    EXPECT_EQ(Row(t, &info, 1).find("<%"), std::string::npos);
}

TEST_F(Cells, ShuffledListLabelsStayVbscriptLiterals) {
    const int sc = CheckScale(3, false, false, false, 0, {"Fruit", "Say \"hi\"\r\nthere", "Plain"});
    // The heading takes place 1 but is no choice: the values stay 2 and 3, and its text goes in
    // front of each label.
    Heading(sc, 1);
    TILE_REF* t = QstTile(AddQ(sc), ENTRY_LIST);
    Shuffle(t);
    WEB_QINFO info = Info(t);
    const std::string html = Row(t, &info, 1);
    // In VBScript a bare quote would end the literal and a line break cannot stand inside one, so
    // they become &quot; and a blank. The + 4 keeps the closing mark and its line break in the
    // compared part.
    EXPECT_EQ(
        html.substr(0, html.find("%>\r\n") + 4),
        "      <% WX_RndScSetNumSets 0, 2\r\n"
        "         WX_RndScSetSet 0, 1, Array(\"2\",\"2\",\"Fruit: Say &quot;hi&quot; there\")\r\n"
        "         WX_RndScSetSet 0, 2, Array(\"3\",\"3\",\"Fruit: Plain\")\r\n"
        "      %>\r\n");
    // The option asks for a shuffled place, not a fixed box. Of the array's items, 1 is the value
    // compared, 2 the value written and 3 the label.
    EXPECT_NE(html.find("<option value=<%=WX_RndScGetQtStr(0,1,2)%><%=WX_Selected(\"Q0001\","
                        "WX_RndScGetInt(0,1,1))%>><%=WX_RndScGetStr(0,1,3)%>"),
              std::string::npos);
}

} // namespace
