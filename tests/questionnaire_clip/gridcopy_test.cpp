/*
 * Tests two operations on stored grids: giving a copied grid tile a grid of its own, and filling
 * untranslated texts of one language slot from another. The copy test follows the new number from
 * the tile and its reference to the new grid, its questions and its question groups, and checks
 * that the source is unchanged. The fill test sets up a second language slot with a mix of
 * translated and unset texts and fills it in both directions.
 */
#include <string>
#include <vector>

#include "clip_fixture.h"
#include "questionnaire/qst_gridcopy.h"
#include "questionnaire/qst_gridedit.h"
#include "questionnaire/scale_list.h"
#include "report/qgroup.h"

namespace {

class GridCopyTest : public ClipTest {
protected:
    // The base set-up has to come first. The group list must exist because a copied grid gets
    // automatic groups in it.
    void SetUp() override {
        ClipTest::SetUp();
        ASSERT_NE(QGroup_ProjectList(), nullptr);
    }
    GRID_RCD* G(int g) { return Qst_GridSlot(s, g); }
    // A label set of every slot of the table: slot 0 the texts, the others
    // untranslated.
    LANG_LABEL_SET* Untranslated(std::vector<const char*> texts) {
        // Slots other than 0 hold the no-text mark rather than an empty string; the mark is what
        // the fill looks for.
        LANG_LABEL_SET* l = nullptr;
        Lang_CreateLabelSet(&l, table->slots);
        for (int slot = 0; slot < table->slots; ++slot)
            for (size_t i = 0; i < texts.size(); ++i)
                Lang_SetLabel(l, slot, slot ? Lang_GetNoTextMark() : texts[i], int(i));
        return l;
    }
    // A missing label reads as an empty string, so a comparison fails cleanly instead of building
    // a string from null.
    std::string Label(const LANG_LABEL_SET* set, int slot, int i) {
        const char* t = Lang_GetLabel(set, slot, i, 0);
        return t ? t : "";
    }
};

TEST_F(GridCopyTest, AGridTileOfACopiedPageGetsItsOwnGrid) {
    for (int i = 1; i <= 7; ++i)
        Question(1, ("Q" + std::to_string(i)).c_str(), "L");
    // Gives question 2 a stored-answer number, so that its clearing in the copy can be seen.
    Qst_Get(s, 2)->ansCol = 3;
    int g = AddGrid(2, 3, {1, 2, 3, 4, 5, 6}, 7);
    int count = s->count;
    TILE_LIST* list = List({}, {g});
    TILE_REF ref;
    ASSERT_NE(Tile_GetRef(list, &ref, 1, s), nullptr);
    // Changes three things together: the store gains the copies, the tile in the list gets the new
    // grid number, and the reference gets the new record.
    Grid_CopyForTile(s, &ref);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    // Six cell copies at the end of the store in matrix order, then the
    // extra question's copy.
    ASSERT_EQ(s->count, count + 7);
    int n = static_cast<TILE_GRID*>(list->tiles[0].rcd)->gridNum;
    ASSERT_NE(n, g);
    EXPECT_EQ(ref.gridRcd, G(n));
    EXPECT_STREQ(G(n)->name, "Copy of Grid");
    EXPECT_STRNE(G(n)->uid, G(g)->uid);
    for (int i = 0; i < 6; ++i) {
        // With seven questions before the copy, the cells become 8 to 13 and the extra question
        // 14.
        int q = count + 1 + i;
        EXPECT_EQ(G(n)->matrix[i], q);
        EXPECT_EQ(Text(q), "Q" + std::to_string(i + 1));
        EXPECT_EQ(Val(Qst_Get(s, q)->grid), n);
        EXPECT_STRNE(Qst_Get(s, q)->uid, Qst_Get(s, i + 1)->uid);
    }
    EXPECT_EQ(Val(Qst_Get(s, count + 2)->ansCol), 0) << "stored-answer numbers cleared";
    EXPECT_EQ(Val(G(n)->extra), count + 7);
    EXPECT_EQ(Text(count + 7), "Q7");
    // The old grid and its questions are as they were.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(G(g)->matrix[i], i + 1);
    EXPECT_EQ(Val(G(g)->extra), 7);
    EXPECT_EQ(Val(Qst_Get(s, 7)->grid), g);
    // The copy gets automatic question groups of its own.
    const int16_t* groups = G(n)->autoGroups; // the record is packed
    ASSERT_NE(groups, nullptr);
    // One group per column, each naming the new grid rather than the source.
    for (int c = 0; c < G(n)->cols; ++c) {
        const QGROUP* r = QGroup_Get(QGroup_ProjectList(), groups[c]);
        ASSERT_NE(r, nullptr) << c;
        EXPECT_EQ(r->grid, n) << c;
    }

    TILE_LIST* qsts = List({1});
    ASSERT_NE(Tile_GetRef(qsts, &ref, 1, s), nullptr);
    Grid_CopyForTile(s, &ref);
    EXPECT_EQ(TopErr(), 0xD005) << "not a grid tile";
    Clear();
    Grid_CopyForTile(nullptr, &ref);
    EXPECT_EQ(TopErr(), 0xD003);
    Clear();
}

TEST_F(GridCopyTest, UntranslatedTextsAreFilledFromTheSourceSlot) {
    // The table had slot 0 only, so the new language is slot 1.
    ASSERT_EQ(Lang_AddLanguage(table, 0), 1);
    SCALE_RCD boxes;
    Scale_InitRecord(&boxes, -1, 0);
    Scale_InitRecord(&boxes, SC_CHECKBOX, 1);
    boxes.boxCount = 2;
    boxes.boxes->labels = Untranslated({"Yes", "No"});
    Scale_AppendRecord(s->scales, &boxes);
    int sc = s->scales->count;
    int a = Question(sc, "Text", "Label");
    int b = Question(sc, "Other", "Other label");
    // Question a is unset in slot 1 throughout. Question b has a translated text there but no
    // report label, and its slot 0 text is unset, which the reverse fill below needs.
    Qst_SetText(Qst_Get(s, a), Lang_GetNoTextMark(), 1);
    Qst_SetRptLabel(Qst_Get(s, a), Lang_GetNoTextMark(), 1);
    Qst_SetText(Qst_Get(s, b), "Translated", 1);
    Qst_SetRptLabel(Qst_Get(s, b), Lang_GetNoTextMark(), 1);
    Qst_SetText(Qst_Get(s, b), Lang_GetNoTextMark(), 0);
    int g = AddGrid(1, 2, {int16_t(a), int16_t(b)});
    G(g)->rowLabels = Untranslated({"Row"});
    G(g)->colHeads = Untranslated({"C1", "C2"});

    // A slot outside the table is refused and changes nothing.
    Grid_FillUnsetLang(s, g, 5, 0);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    EXPECT_EQ(Label(G(g)->rowLabels, 1, 0), Lang_GetNoTextMark());

    // Copies slot 0 into slot 1 wherever slot 1 holds the mark. One call covers the grid's labels,
    // its questions and the box labels of the scale they use.
    Grid_FillUnsetLang(s, g, 1, 0);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    EXPECT_EQ(Label(G(g)->rowLabels, 1, 0), "Row");
    EXPECT_EQ(Label(G(g)->colHeads, 1, 1), "C2");
    EXPECT_EQ(Text(a, 1), "Text");
    EXPECT_EQ(RptLabel(a, 1), "Label");
    EXPECT_EQ(Text(b, 1), "Translated") << "a translated text stays";
    EXPECT_EQ(RptLabel(b, 1), "Other label");
    EXPECT_EQ(Label(Scale_GetRecord(s->scales, sc)->boxes->labels, 1, 1), "No");
    // An untranslated source fills nothing.
    Qst_FillUnsetLang(s, b, 0, 1);
    EXPECT_EQ(Text(b, 0), "Translated");
    // With both slots unset there is nothing to take, and slot 0 must keep its mark.
    Qst_SetText(Qst_Get(s, b), Lang_GetNoTextMark(), 1);
    Qst_SetText(Qst_Get(s, b), Lang_GetNoTextMark(), 0);
    Qst_FillUnsetLang(s, b, 0, 1);
    EXPECT_EQ(Qst_GetText(Qst_Get(s, b), 0, 0), std::string(Lang_GetNoTextMark()));

    // One past the last question, then one past the last grid slot: both numbers are refused with
    // the same code.
    Qst_FillUnsetLang(s, s->count + 1, 1, 0);
    EXPECT_EQ(TopErr(), 0xD001);
    Clear();
    Grid_FillUnsetLang(s, s->gridSlots + 1, 1, 0);
    EXPECT_EQ(TopErr(), 0xD001);
    Clear();
}

} // namespace
