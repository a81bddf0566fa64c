// Fitting question tiles to their scales and the space above tiles.
#include "grids_fixture.h"

#include "questionnaire/qst_tilefit.h"

namespace {

// Gives the fitting tests question tiles of a chosen kind and layout. Scales, questions and
// questionnaires come from the base fixture.
class FitTest : public GridsTest {
protected:
    // A question tile of a kind with an entry layout on question q, in the
    // body of document doc.
    TILE_REF QstTile(int doc, int kind, int layout, int q) {
        TILE_REF* t = New(kind);
        Qst_AnsAreaSetLayout(t, layout);
        Tile_SetQstNum(t, q);
        return Insert(doc, t);
    }
};

TEST_F(FitTest, QuestionTilesTakeTheLayoutTheirScaleAndDocumentAllow) {
    const int written = WrittenScale();
    const int patterned = WrittenScale("###-###");
    const int rating = RatingScale();
    const int web = WebQstnr();
    // The result tells whether the tile changed its kind. Written scales turn kind 5 into 4 and
    // ratings turn 4 into 5. The web write-in box is the exception: it may stay on a rating, so
    // kind and layout are kept and the result is 0.
    struct Case {
        const char* what;
        int doc;
        int kind, layout;
        int scale;
        int kind2, layout2; // after the fit
        int converted;
    } cases[] = {
        {"numbered ruler to a written scale", 1, 5, ENTRY_NUMBERED_RULER, written, 4,
         ENTRY_LINE_TO_MARGIN, 1},
        {"numbered ruler to a patterned scale", 1, 5, ENTRY_NUMBERED_RULER, patterned, 4,
         ENTRY_PATTERN_BOX, 1},
        {"numbered ruler to a written scale on the web", web, 5, ENTRY_NUMBERED_RULER, written, 4,
         ENTRY_WRITE_IN, 1},
        {"a write-in box of the web back to a rating", web, 4, ENTRY_WRITE_IN, rating, 4,
         ENTRY_WRITE_IN, 0},
        {"a patterned box to a rating on paper", 1, 4, ENTRY_PATTERN_BOX, rating, 5, ENTRY_CIRCLE,
         1},
        {"a patterned box to a rating on the web", web, 4, ENTRY_PATTERN_BOX, rating, 5,
         ENTRY_CHECKBOXES, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int q = AddQ(c.scale, "How?");
        TILE_REF t = QstTile(c.doc, c.kind, c.layout, q);
        // Indent and text style are set to unusual values to show that a change of kind carries
        // the paragraph settings over.
        t.para->leftIndent = 144;
        t.para->textStyle = 3;
        EXPECT_EQ(Qst_TileFitToScale(&t, Sc(c.scale), Doc(c.doc)), c.converted);
        ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
        // The tile is fetched again from the document, because a conversion may leave t behind.
        // Positions count from 1, so the tile inserted last stands at body->count.
        TILE_REF now = TileAt(c.doc, Doc(c.doc)->body->count);
        EXPECT_EQ(Tile_GetKind(&now), c.kind2);
        EXPECT_EQ(Qst_AnsAreaLayout(&now), c.layout2);
        EXPECT_EQ(Tile_GetQstNum(&now), q);
        EXPECT_EQ(now.para->leftIndent, 144);
        EXPECT_EQ(now.para->textStyle, 3);
    }
}

TEST_F(FitTest, ATileNotYetInADocumentConvertsInPlace) {
    const int q = AddQ(WrittenScale(), "Name?");
    TILE_REF* t = New(TILE_KIND_QST_BOXES);
    Qst_AnsAreaSetLayout(t, ENTRY_CIRCLE);
    Tile_SetQstNum(t, q);
    // Without a place in a body there is no entry to replace, so the caller's own reference must
    // take the new kind, get a tail part and keep its question number.
    EXPECT_EQ(Qst_TileFitToScale(t, Sc(Qst_Get(s, q)->scale), Doc(1)), 1);
    EXPECT_EQ(Tile_GetKind(t), TILE_KIND_QST);
    EXPECT_NE(t->tail, nullptr);
    EXPECT_EQ(Tile_GetQstNum(t), q);
}

TEST_F(FitTest, ACheckboxQuestionWithAnOtherBoxEndsBelowItsText) {
    const int other = CheckScale(4, true);
    for (int doc : {1, WebQstnr()}) {
        SCOPED_TRACE(doc);
        TILE_REF t = QstTile(doc, TILE_KIND_QST_BOXES, ENTRY_CHECKBOXES, AddQ(other, "Which?"));
        // The setting is made first so that the fit has something to undo; the checkbox layout
        // itself has to survive.
        Qst_AnsAreaSetRightOfText(&t, 1);
        Qst_TileFitToScale(&t, Sc(other), Doc(doc));
        EXPECT_EQ(Qst_AnsAreaIsRightOfText(&t), 0);
        EXPECT_EQ(Qst_AnsAreaLayout(&t), ENTRY_CHECKBOXES);
    }
}

TEST_F(FitTest, FittingWithoutAScaleResetsTheTextStyles) {
    TILE_REF t = QstTile(1, TILE_KIND_QST, ENTRY_SHORT_LINE, AddQ(WrittenScale()));
    t.para->textStyle = 3;
    t.ans->labelStyle = 4;
    // A null scale is valid input. Styles 3 and 4 fall back to 1 and 2, and the short line becomes
    // a line to the margin.
    Qst_TileFitToScale(&t, nullptr, Doc(1));
    EXPECT_EQ(t.para->textStyle, 1);
    EXPECT_EQ(t.ans->labelStyle, 2);
    EXPECT_EQ(Qst_AnsAreaLayout(&t), ENTRY_LINE_TO_MARGIN);
}

TEST_F(FitTest, LayoutsNineAndUnpatternedFifteenAreNeverAllowed) {
    const int written = WrittenScale();
    const int patterned = WrittenScale("###");
    const int docs[] = {1, WebQstnr(), ScreenQstnr()};
    TILE_REF* tile = New(TILE_KIND_QST);
    // Runs every questionnaire kind against every scale kind, since the refusal must not depend on
    // either. The pattern box is tested on the plain written scale; with the pattern "###" it is
    // allowed below.
    for (int doc : docs)
        for (int scale : {written, RatingScale(), CheckScale(3)}) {
            EXPECT_EQ(
                Qst_IsLayoutAllowed(tile, ENTRY_GRAPHIC, Sc(scale), nullptr, 0, 0, Doc(doc), 0), 0);
            EXPECT_EQ(Qst_IsLayoutAllowed(tile, ENTRY_PATTERN_BOX, Sc(written), nullptr, 0, 0,
                                          Doc(doc), 0),
                      0);
        }
    EXPECT_EQ(Qst_IsLayoutAllowed(tile, ENTRY_PATTERN_BOX, Sc(patterned), nullptr, 1, 0, Doc(1), 1),
              1);
    // Layout numbers 0 and 18 give 0 just like a layout that does not suit the scale.
    EXPECT_EQ(Qst_IsLayoutAllowed(tile, 0, Sc(written), nullptr, 0, 0, Doc(1), 0), 0);
    EXPECT_EQ(Qst_IsLayoutAllowed(tile, 18, Sc(written), nullptr, 0, 0, Doc(1), 0), 0);
}

TEST_F(FitTest, TheSpaceAboveATileByKindAndPlace) {
    const int web = WebQstnr();
    TILE_REF grid = Insert(1, New(TILE_KIND_GRID));
    TILE_REF qst = QstTile(1, TILE_KIND_QST, ENTRY_SHORT_LINE, AddQ(WrittenScale()));
    TILE_REF webQst = QstTile(web, TILE_KIND_QST, ENTRY_WRITE_IN, AddQ(WrittenScale()));
    // With no space set, the default depends on tile and document: 240 for a grid, 120 for a
    // question on paper and 240 for a question on the web.
    EXPECT_EQ(Qst_TileSpaceAboveValue(&grid, Doc(1)), 240);
    EXPECT_EQ(Qst_TileSpaceAboveValue(&qst, Doc(1)), 120);
    EXPECT_EQ(Qst_TileSpaceAboveValue(&webQst, Doc(web)), 240);
    Tile_SetPageTop(&qst, 1);
    EXPECT_EQ(Qst_TileSpaceAboveValue(&qst, Doc(1)), 0);
    // The field is written directly, past the setter, to put a negative value there; at the top of
    // a page the space is still 0.
    qst.qhead->downFromTop = -50;
    EXPECT_EQ(Qst_TileSpaceAboveValue(&qst, Doc(1)), 0);
    // The page-top setting is still on, so this shows that an explicit positive space wins over
    // it.
    Tile_SetDownFromTop(&qst, 300);
    EXPECT_EQ(Qst_TileSpaceAboveValue(&qst, Doc(1)), 300);
}

TEST_F(FitTest, AListRightOfItsTextMovesBothRectanglesToTheSpaceAbove) {
    TILE_REF t = QstTile(1, TILE_KIND_QST_BOXES, ENTRY_LIST, AddQ(CheckScale(3)));
    Qst_AnsAreaSetRightOfText(&t, 1);
    Tile_SetDownFromTop(&t, 200);
    // Position and rectangles use different origins: the tile starts at 2000 in the document,
    // while the text and answer rectangles count from the top of the tile.
    Tile_SetPos(&t, 1, 1440, 2000, 7200, 2000);
    const RECT text{0, 0, 3000, 480};
    const RECT ans{3200, 60, 5000, 900};
    Qst_TileSetTextRect(&t, &text);
    Qst_AnsAreaSetRect(&t, &ans);
    Qst_TileApplySpaceAbove(&t, Doc(1));
    // Both rectangles move down by 200 and keep their offset of 60: the text goes from 0..480 to
    // 200..680 and the list from 60..900 to 260..1100. The tile's bottom follows the lower of the
    // two, 2000 + 1100.
    EXPECT_EQ(Qst_TileTextRect(&t).top, 200);
    EXPECT_EQ(Qst_TileTextRect(&t).bottom, 680);
    EXPECT_EQ(Qst_AnsAreaRect(&t).top, 260);
    EXPECT_EQ(Qst_AnsAreaRect(&t).bottom, 1100);
    EXPECT_EQ(Qst_TileGetSpaceAbove(&t), 200);
    EXPECT_EQ(t.qhead->pos.bottom, 2000 + 1100);
    // Another entry right of the text: the taller part starts there, the
    // shorter ends with it.
    Qst_AnsAreaSetLayout(&t, ENTRY_CHECKBOXES);
    Qst_TileApplySpaceAbove(&t, Doc(1));
    // The answers are 840 high and the text 480, so the answers start at the space above and the
    // text ends level with them. The space is not added a second time to rectangles that were
    // already moved.
    EXPECT_EQ(Qst_AnsAreaRect(&t).top, 200);
    EXPECT_EQ(Qst_TileTextRect(&t).bottom, Qst_AnsAreaRect(&t).bottom);
}

} // namespace
