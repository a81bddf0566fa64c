// Question tiles: text wrapping that widens, the answer area beside the text
// with its dot leader, and the refusal to paint a tile still to be laid out.
#include "tiles_fixture.h"

#include "render/scale_int.h"

namespace {

class QstTileTest : public TilesTest {
protected:
    // Each call adds a question of its own, then sets width and position before the tile goes into
    // the document. Tests work on the reference Insert returns, not on t.
    TILE_REF QstTile(int kind, int layout, const char* text, int width, int doc = 1) {
        TILE_REF* t = New(kind);
        Qst_AnsAreaSetLayout(t, layout);
        Tile_SetQstNum(t, AddQ(WrittenScale(), text));
        Tile_SetWidth(t, width);
        Tile_SetPos(t, 1, 1440, 1440, 1440, 1440);
        return Insert(doc, t);
    }
};

TEST_F(QstTileTest, ALongWordWidensTheTileInMeasureSteps) {
    const char* word = "Pneumonoultramicroscopicsilicovolcanoconiosis";
    struct Case {
        bool metric;
        int step;
    } cases[] = {{false, 45}, {true, 57}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // Just the inches bit changes, so the rest of the word keeps its settings between the
        // cases.
        if (c.metric)
            Docs()->intl.numberWord &= uint16_t(~INTL_INCHES);
        else
            Docs()->intl.numberWord |= INTL_INCHES;
        TILE_REF t = QstTile(TILE_KIND_QST, ENTRY_SHORT_LINE, word, 600);
        Lay(&t);
        ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
        const int ww = Width(t.para->textStyle, word);
        const int textW = Qst_TileTextRect(&t).right;
        // The text grows from the set 600 in whole steps. For a word 2000 wide and steps of 45
        // that is 32 steps, giving 2040; one step less, 1995, would not hold it.
        EXPECT_EQ((textW - 600) % c.step, 0) << textW;
        EXPECT_GE(textW, ww);
        // This needs a word wider than 600 less one step, since the width never starts below 600.
        EXPECT_LT(textW - c.step, ww) << "the first step that fits";
        EXPECT_EQ(Tile_GetWidth(&t), TileWidth(t)) << "a set width follows the tile";
        EXPECT_EQ(Tile_GetUpdFlags(&t), 0);
    }
    // A set width beyond 28800 twips is cut.
    TILE_REF wide = QstTile(TILE_KIND_QST, ENTRY_SHORT_LINE, "Name", 30000);
    // 28800 twips are 20 inches. The cut reaches both the stored width and the laid-out rectangle.
    Lay(&wide);
    EXPECT_EQ(Tile_GetWidth(&wide), 28800);
    EXPECT_EQ(TileWidth(wide), 28800);
}

TEST_F(QstTileTest, ATileIsLaidOutAgainAfterItsTextChanged) {
    TILE_REF t = QstTile(TILE_KIND_QST, ENTRY_SHORT_LINE, "Short", 3000);
    Lay(&t);
    const RECT before = Qst_TileTextRect(&t);
    const RECT ansBefore = Qst_AnsAreaRect(&t);
    EXPECT_EQ(Qst_TileTextWrap(&t)->count, 1);
    EXPECT_GE(ansBefore.top, before.bottom) << "the entry below the text";
    std::string longer;
    for (int i = 0; i < 30; ++i)
        longer += "several words ";
    // 30 times 14 characters make 420, far too many for one line of 3000 twips.
    Qst_SetText(Qst_Get(s, Tile_GetQstNum(&t)), longer.c_str(), 0);
    Tile_SetUpdFlags(&t, 4, 1);
    // Until it is laid out again it is not drawn.
    Bitmap96 bmp(mu, 400, 300);
    // Both ways of painting refuse, each with its own error code, so the errors are cleared in
    // between.
    EXPECT_EQ(Qst_DrawQstTile(Qst_Get(s, Tile_GetQstNum(&t)), &bmp.p, &t, Doc(1), 0), 0);
    EXPECT_EQ(TopErr(), 0xF200);
    Clear();
    EXPECT_EQ(bmp.Ink(RECT{0, 0, 400, 300}), 0);
    EXPECT_EQ(Qst_TilePaint(&t, &bmp.p, Doc(1), 0), 0);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
    // Called without Lay, which would set the flag again; here the mark made above has to bring
    // about the new layout.
    Qst_TileLayout(&t, &painter, Doc(1));
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    EXPECT_GT(Qst_TileTextWrap(&t)->count, 1);
    EXPECT_GT(Qst_TileTextRect(&t).bottom, before.bottom);
    EXPECT_GT(Qst_AnsAreaRect(&t).top, ansBefore.top);
    // The rectangles count from the tile's top, so the tile ends where its answer area ends.
    EXPECT_EQ(t.qhead->pos.bottom - t.qhead->pos.top, Qst_AnsAreaRect(&t).bottom);
    Qst_TilePaint(&t, &bmp.p, Doc(1), 0);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    // The tile sits at 1440 twips, which is pixel 96 at 96 dpi.
    EXPECT_GT(bmp.Ink(RECT{90, 90, 300, 200}), 0);
}

TEST_F(QstTileTest, ADotLeaderLeadsToAnAnswerAreaOnTheRight) {
    TILE_REF t = QstTile(TILE_KIND_QST, ENTRY_WRITE_IN, "Name", 6000);
    Qst_AnsAreaSetRightOfText(&t, 1);
    Qst_AnsAreaSetEntryWidth(&t, 1440);
    // Bits 5 and 6 form one field, cleared before it is set: 2 turns the fill on, 3 turns it off.
    t.qhead->flags2 = uint16_t((t.qhead->flags2 & ~(3u << 5)) | (2u << 5)); // dot fill on
    Lay(&t);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    const RECT ans = Qst_AnsAreaRect(&t);
    EXPECT_EQ(ans.right, 6000);
    EXPECT_EQ(ans.right - ans.left, 1440);
    const int u = Width(t.para->textStyle, " .");
    ASSERT_GT(u, 0);
    const int count = t.para->layoutB, start = t.para->layoutA;
    const int textEnd = Qst_TileTextWrap(&t)->lines[0].width;
    EXPECT_GT(count, 1);
    // The leader is aligned to the answer area, and what is left over falls next to the text. With
    // a unit of 60 and text ending at 500, start lies from 500 to 619.
    EXPECT_EQ(start + count * u, ans.left - scl::RightGap(Doc(1)));
    EXPECT_GE(start, textEnd);
    EXPECT_LT(start - u, textEnd + u);
    // Without dot fill there is no leader.
    t.qhead->flags2 = uint16_t((t.qhead->flags2 & ~(3u << 5)) | (3u << 5));
    Lay(&t);
    EXPECT_EQ(t.para->layoutB, 0);
}

TEST_F(QstTileTest, ALeaderOfCountNDrawsNMinusOneUnits) {
    struct Case {
        int count;
        bool ink;
    } cases[] = {{0, false}, {1, false}, {2, true}, {5000, false}};
    for (const Case& c : cases) {
        Bitmap96 bmp(mu, 300, 60);
        // Declared after the bitmap, so it is destroyed first, while the painter it points to
        // still exists.
        TXSTY_PRINTPAINT tp(&bmp.p);
        TxSty_SelectFontByIndex(Styles(), &tp, 1);
        // Count 1 leaves no unit to draw and count 2 leaves one. A count of 5000 draws nothing at
        // all, not a shortened leader.
        Qst_DrawDotLeader(&bmp.p, 150, 150, c.count);
        EXPECT_EQ(bmp.Ink(RECT{0, 0, 300, 60}) > 0, c.ink) << c.count;
    }
    EXPECT_EQ(Qst_DotLeaderWidth(nullptr), 0);
}

} // namespace
