// Positions, sub-record and cell setters, outline and graphic accessors,
// automatic types and the page-graphic copy, as tables of calls and results.
#include "../tiles/tiles_fixture.h"

#include "../questionnaire_store/store_fixture.h"
#include "questionnaire/languages.h"
#include "tiles/tile_access.h"
#include "tiles/tile_auto.h"
#include "tiles/tile_graphic.h"
#include "tiles/tile_prophooks.h"
#include "tiles/tile_text.h"
#include "tiles/txsty_mgr.h"

#include <functional>

namespace {

// Answers 7 for an automatic width and 0 for the rest, so a 7 coming back from
// Tile_CalcGraphicSize shows both that the hook was called and that TILE_AUTO reached it
// unchanged.
int LayoutGraphic(TILE_GRAPHIC*, PRINTPAINT*, int width, POINT*, int, TILE_REF*) {
    return width == TILE_AUTO ? 7 : 0;
}

// The project's store holds questions 1 to 5 in three languages; the graphic
// layout above the
// tile engine is the test's.
class TilePropsTest : public TilesProjectTest {
protected:
    void SetUp() override {
        TilesProjectTest::SetUp();
        // Three languages (slots 0-2) before the questions are made.
        ASSERT_EQ(Lang_AddLanguage(Lang_ProjectTable(), 0), 1);
        // The call returns the new language's slot, so 1 and then 2 confirm that slots 0 to 2
        // exist; the language test below writes texts to slots 1 and 2.
        ASSERT_EQ(Lang_AddLanguage(Lang_ProjectTable(), 0), 2);
        for (int q = 1; q <= 5; ++q)
            ASSERT_EQ(Fixture_AddQ(Store(), 1, "Text"), q);
        // Zero-filled first, so any operation other than the graphic layout stays uninstalled.
        TILE_PROP_HOOKS h{};
        h.layoutGraphic = LayoutGraphic;
        Tile_SetPropHooks(&h);
    }
    // The sub-records go first, while the base fixture and its project are still up. The hooks are
    // then reset so that this test's layout function does not stay installed for the next one.
    void TearDown() override {
        for (TILE_REF& r : refs)
            Tile_FreeSubRcds(&r);
        Tile_SetPropHooks(nullptr);
        TilesProjectTest::TearDown();
    }
    // The returned pointer points into the refs vector, so it stays valid only while the vector
    // does not grow. Each test therefore calls refs.reserve before its first New and must not make
    // more tiles than it reserved. The vector keeps the tile, and TearDown frees its sub-records.
    TILE_REF* New(int kind) {
        refs.emplace_back();
        Tile_NewRef(&refs.back(), kind, 1, nullptr, Store());
        return &refs.back();
    }
    using Set = std::function<void(TILE_REF*)>;
    using Get = std::function<long long(TILE_REF*)>;
    // One call and its result. Either function may be left null: without a setter only the getter
    // is tested, and without a getter the value counts as 0, so want must be 0 there.
    struct Case {
        const char* what;
        TILE_REF* ref;
        Set set;
        Get get;
        long long want;
        uint16_t err; // of the set, or else of the get
    };
    // Runs the cases in order on shared tiles, so a case sees what earlier ones left behind. The
    // setter's error is saved and the stack cleared before the getter runs, which keeps the two
    // apart. The getter still runs after a refused set, and that is how a table shows that the old
    // value survived.
    void Run(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            if (c.set) c.set(c.ref);
            uint16_t err = mu.ErrStat_HowMany() ? TopErr() : 0;
            Clear();
            long long got = c.get ? c.get(c.ref) : 0;
            // A getter's error counts only if the setter raised none; after a refused set it is
            // dropped and the case compares the setter's code.
            if (!err && mu.ErrStat_HowMany()) err = TopErr();
            EXPECT_EQ(err, c.err) << c.what;
            EXPECT_EQ(got, c.want) << c.what;
            Clear();
        }
    }
    std::vector<TILE_REF> refs;
};

TEST_F(TilePropsTest, PositionsAndReportLayout) {
    refs.reserve(8);
    TILE_REF* q = New(TILE_KIND_QST);
    TILE_REF* r = New(TILE_KIND_FIG_BAR);
    TILE_REF* p = New(TILE_KIND_PAGE_GRAPHIC);
    TILE_REF* s = New(TILE_KIND_SMALL);
    FIG_LAYOUT layout{};
    // Packs three values into one word: start column 3 from bit 0, end column 5 from bit 3, and
    // bit 6 on its own, giving 3 + 40 + 64 = 107. The second table reads each of them back through
    // its accessor.
    layout.flags = 3 | (5 << 3) | 0x40;
    layout.startPage = 4;
    layout.startX = 100;
    layout.startY = 200;
    layout.width = 3000;
    layout.endPage = 6;
    layout.endBottom = 777;
    layout.pieceCount = 2;
    // These cases must run before the layout is attached below. The figure tile has no position of
    // its own to set, and without a layout its page and end column give 0 together with 0xD011.
    Run({
        {"set pos Q", q, [](TILE_REF* t) { Tile_SetPos(t, 3, 1, 2, 30, 40); }, Tile_GetPageNum, 3,
         0},
        {"set pos R", r, [](TILE_REF* t) { Tile_SetPos(t, 3, 1, 2, 3, 4); }, nullptr, 0, 0xD011},
        {"page R without layout", r, nullptr, Tile_GetPageNum, 0, 0xD011},
        {"pieces P", p, nullptr, Tile_GetPieceCount, 1, 0},
        {"inner rect P", p, nullptr, [](TILE_REF* t) { return Tile_GetInnerRect(t) != nullptr; }, 0,
         0xD011},
        {"pos ptr S", s, nullptr, [](TILE_REF* t) { return Tile_GetPosPtr(t) != nullptr; }, 0,
         0xD011},
        {"end column without layout", r, nullptr, Fig_GetEndColumn, 0, 0xD011},
    });
    // Not initialised, so the values checked below have to come from Tile_GetPos. For the cell
    // tile it fills in zeros without an error, whereas Tile_GetPosPtr raised 0xD011 for the same
    // tile.
    TILE_POS pos;
    Tile_GetPos(q, &pos);
    EXPECT_EQ(pos.right, 30);
    Tile_GetPos(s, &pos);
    EXPECT_EQ(pos.page, 0) << "zeros for cell tiles";
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);

    // The same figure tile now answers from the layout: page 4 where it gave 0 and 0xD011 before,
    // and end column 5. Index 2 of the layout position is the y value, 200.
    r->rhead->layouts = &layout;
    Run({
        {"page R", r, nullptr, Tile_GetPageNum, 4, 0},
        {"pieces R", r, nullptr, Tile_GetPieceCount, 2, 0},
        {"start column", r, nullptr, Fig_GetStartColumn, 3, 0},
        {"end column", r, nullptr, Fig_GetEndColumn, 5, 0},
        {"bit 6", r, nullptr, Fig_GetLayoutBit6, 1, 0},
        {"end page", r, nullptr, Fig_GetEndPage, 6, 0},
        {"end bottom", r, nullptr, Fig_GetEndBottom, 777, 0},
        {"layout width", r, nullptr, Fig_GetLayoutWidth, 3000, 0},
        {"layout y", r, nullptr, [](TILE_REF* t) { return Fig_GetLayoutPos(t)[2]; }, 200, 0},
    });
    // The layout is a local of this test, so the record has to let go of it before TearDown hands
    // the tile to Tile_FreeSubRcds.
    r->rhead->layouts = nullptr;
}

TEST_F(TilePropsTest, QuestionSubRecordsAndCells) {
    refs.reserve(8);
    TILE_REF* q = New(TILE_KIND_QST);
    TILE_REF* b = New(TILE_KIND_QST_BOXES);
    TILE_REF* s = New(TILE_KIND_SMALL);
    // Two kinds of limit show here. Some setters cut the value to its bit field: 65 entry lines
    // become 65 & 0x3F = 1, box style 9 becomes 9 & 7 = 1, and cell option 7 becomes 3. Others
    // refuse with 0xD011 and keep the old value: question 6 lies past the five in the store and
    // leaves 5, and box value 65536 leaves 65535. The refused cases rely on the accepted case just
    // before them. A setter for a sub-record the tile's kind lacks is refused as well.
    Run({
        {"question 5", q, [](TILE_REF* t) { Tile_SetQstNum(t, 5); }, Tile_GetQstNum, 5, 0},
        {"question 6", q, [](TILE_REF* t) { Tile_SetQstNum(t, 6); }, Tile_GetQstNum, 5, 0xD011},
        {"question 0", b, [](TILE_REF* t) { Tile_SetQstNum(t, 0); }, nullptr, 0, 0xD011},
        {"entry lines cut to 6 bits", q, [](TILE_REF* t) { Tile_SetEntryLines(t, 65); },
         [](TILE_REF* t) { return (t->ans->flags >> 8) & 0x3F; }, 1, 0},
        {"answer height", q, [](TILE_REF* t) { Tile_SetAnsHeight(t, 100000); },
         [](TILE_REF* t) { return t->ans->ansHeight; }, 100000, 0},
        {"box columns on kind 4", q, [](TILE_REF* t) { Tile_SetBoxColumns(t, 3); }, nullptr, 0,
         0xD011},
        {"box style", b, [](TILE_REF* t) { Tile_SetBoxStyleVal(t, 9); },
         [](TILE_REF* t) { return (t->box->flags >> 17) & 7; }, 1, 0},
        {"box option 1", b, [](TILE_REF* t) { Tile_SetBoxOption1(t, 1); },
         [](TILE_REF* t) { return (t->box->flags >> 23) & 3; }, 1, 0},
        {"box value D 65535", b, [](TILE_REF* t) { Tile_SetBoxScaleValD(t, 65535); },
         [](TILE_REF* t) { return uint16_t(t->box->layout22); }, 65535, 0},
        {"box value D 65536", b, [](TILE_REF* t) { Tile_SetBoxScaleValD(t, 65536); },
         [](TILE_REF* t) { return uint16_t(t->box->layout22); }, 65535, 0xD011},
        {"text value B", b, [](TILE_REF* t) { Tile_SetTextParaValB(t, -7); },
         [](TILE_REF* t) { return t->para->layoutB; }, -7, 0},
        {"cell option B", s, [](TILE_REF* t) { Tile_SetCellOptB(t, 1); },
         [](TILE_REF* t) { return t->small->flags & 0x38; }, 0x10, 0},
        {"cell option 2", s, [](TILE_REF* t) { Tile_SetCellOpt2(t, 7); },
         [](TILE_REF* t) { return t->small->flags >> 6; }, 3, 0},
        {"cell value on kind 4", q, [](TILE_REF* t) { Tile_SetCellValue32(t, 1); }, nullptr, 0,
         0xD011},
    });
    // The block setters free what they held and take the given block.
    int base = Blocks();
    Tile_SetBoxBitSet2(b, Block<uint8_t>(8));
    Tile_SetBoxBitSet2(b, Block<uint8_t>(8));
    // Two blocks were allocated, but the second call freed the first, so the count rises by one
    // and not by two.
    EXPECT_EQ(Blocks(), base + 1);
    Tile_SetCellText(s, "cell");
    EXPECT_STREQ(PtrOf(s->small->text), "cell");
    Tile_SetCellText(s, "");
    EXPECT_EQ(PtrOf(s->small->text), nullptr);
    // The cell text's block is gone again, which leaves only the box block above the base.
    EXPECT_EQ(Blocks(), base + 1);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

TEST_F(TilePropsTest, OutlineAndGraphic) {
    refs.reserve(8);
    TILE_REF* q = New(TILE_KIND_QST);
    TILE_REF* r = New(TILE_KIND_FIG_TEXT);
    TILE_REF* p = New(TILE_KIND_PAGE_GRAPHIC);
    TILE_REF* s = New(TILE_KIND_SMALL);
    // The styles of File New's list.
    static int styles;
    // Static so that the lambdas below can use it without a capture. It is assigned here and not
    // in its declaration because a static initialiser runs only once, while the count must be that
    // of the current project.
    styles = TxSty_ProjectCount();
    ASSERT_GE(styles, TXSTY_BUILTIN);
    // The style count itself is the highest accepted text style; 0 and count + 1 are refused. The
    // background case checks two results in one number: colour 0x123456 plus a drawn flag of 1
    // gives 0x123457. Line width 0 is refused while inset 0 is allowed. A question tile has an
    // outline only under selector 0, and a cell tile has none even there. Asking a question for
    // its paint rectangle gives zeros and no error.
    Run({
        {"h-align 3 is 0", q,
         [](TILE_REF* t) {
             // Stores 2 first, so the 0 read back must come from the second call and cannot be a
             // value left from the start.
             Tile_SetHAlign(t, 2, 0);
             Tile_SetHAlign(t, 3, 0);
         },
         [](TILE_REF* t) { return Tile_GetHAlign(t, 0); }, 0, 0},
        {"h-align 4", q, [](TILE_REF* t) { Tile_SetHAlign(t, 4, 0); }, nullptr, 0, 0xD011},
        {"line width 0", r, [](TILE_REF* t) { Tile_SetLineWidth(t, 0, 0); }, nullptr, 0, 0xD011},
        {"line width auto", r, [](TILE_REF* t) { Tile_SetLineWidth(t, TILE_AUTO, 0); },
         [](TILE_REF* t) { return Tile_GetLineWidth(t, 0); }, TILE_AUTO, 0},
        {"inset 0", p, [](TILE_REF* t) { Tile_SetInset(t, 0, 0); },
         [](TILE_REF* t) { return Tile_GetInset(t, 0); }, 0, 0},
        {"inset -1", p, [](TILE_REF* t) { Tile_SetInset(t, -1, 0); }, nullptr, 0, 0xD011},
        {"edges", q,
         [](TILE_REF* t) {
             // The getter masks bits 3 to 6 of the outline flags; 0x60 means that bits 5 and 6 are
             // set and bits 3 and 4 are clear.
             Tile_SetEdgeLeft(t, 3, 0);
             Tile_SetEdgeBottom(t, 1, 0);
         },
         [](TILE_REF* t) { return Tile_GetOutlineRcd(t, 0)->flags & 0x78; }, 0x60, 0},
        {"background", p, [](TILE_REF* t) { Tile_SetBackColor(t, 0x123456, 0, 1); },
         [](TILE_REF* t) { return Tile_GetBackColor(t, 0) + Tile_GetBackDrawn(t, 0); }, 0x123457,
         0},
        {"outline 3", q, [](TILE_REF* t) { Tile_SetOutline(t, 3, 0); }, nullptr, 0, 0xD011},
        {"selector 1", q, nullptr, [](TILE_REF* t) { return Tile_GetOutline(t, 1); }, 0, 0xD011},
        {"cell tile", s, nullptr, [](TILE_REF* t) { return Tile_GetOutline(t, 0); }, 0, 0xD011},
        {"last text style", p, [](TILE_REF* t) { Tile_SetTextStyle(t, styles); },
         [](TILE_REF* t) { return t->graphic->textStyle; }, styles, 0},
        {"text style past the list", p, [](TILE_REF* t) { Tile_SetTextStyle(t, styles + 1); },
         nullptr, 0, 0xD011},
        {"text style 0", p, [](TILE_REF* t) { Tile_SetTextStyle(t, 0); }, nullptr, 0, 0xD011},
        {"height 0", p, [](TILE_REF* t) { Tile_SetHeight(t, 0); }, nullptr, 0, 0xD011},
        {"sizing 2", p, [](TILE_REF* t) { Tile_SetPictSizing(t, 2); },
         [](TILE_REF* t) { return t->graphic->sizing; }, 2, 0},
        {"text align 3", p, [](TILE_REF* t) { Tile_SetTextAlign(t, 3); },
         [](TILE_REF* t) { return (t->graphic->flags >> 3) & 3; }, 3, 0},
        {"graphic of a question", q, [](TILE_REF* t) { Tile_SetPictWidth(t, 10); }, nullptr, 0,
         0xD011},
        {"paint rect", p, [](TILE_REF* t) { Tile_SetPaintRect(t, 1, 2, 3, 4); },
         [](TILE_REF* t) { return Tile_GetPaintRect(t).right; }, 3, 0},
        {"paint rect Q", q, nullptr, [](TILE_REF* t) { return Tile_GetPaintRect(t).right; }, 0, 0},
    });
}

TEST_F(TilePropsTest, AutomaticTypes) {
    refs.reserve(8);
    TILE_REF* q = New(TILE_KIND_QST);
    TILE_REF* r = New(TILE_KIND_FIG_PIE);
    TILE_REF* p = New(TILE_KIND_PAGE_GRAPHIC);
    TILE_REF* s = New(TILE_KIND_SMALL);
    EXPECT_EQ(Tile_IsAutoType(q, TILE_AUTO_ANY), 0);
    // Kept for comparison, because the automatic type shares this flags word with the low byte and
    // setting it must not disturb those bits.
    const int low = p->pageGraphic->flags & 0xFF;
    Tile_SetAutoType(q, 3);
    // 23 + 32 = 55, and 55 & 31 = 23, so the extra bit is lost and must not spill into the bits
    // above the field, which starts at bit 12 of flags2.
    Tile_SetAutoType(r, 23 + 32); // the low 5 bits
    Tile_SetAutoType(p, 27);
    EXPECT_EQ(Tile_GetAutoType(q), 3);
    // The second argument is a group and not the type itself: type 3 belongs to group 1 but not to
    // group 4, and TILE_AUTO_ANY matches once a type is set.
    EXPECT_EQ(Tile_IsAutoType(q, 1), 1);
    EXPECT_EQ(Tile_IsAutoType(q, 4), 0);
    EXPECT_EQ(Tile_IsAutoType(q, TILE_AUTO_ANY), 1);
    EXPECT_EQ(Tile_ReadAutoType(r), 23);
    EXPECT_EQ((r->rhead->flags2 >> 12) & 31, 23u);
    EXPECT_EQ(Tile_GetAutoType(p), 27);
    EXPECT_EQ(p->pageGraphic->flags & 0xFF, low) << "flags bits 0-7 kept";
    // Reading the type of a cell tile quietly gives 0; only setting one raises an error.
    EXPECT_EQ(Tile_ReadAutoType(s), 0);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
    Tile_SetAutoType(s, 1);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
}

TEST_F(TilePropsTest, PageGraphicCopyOwnsItsBlocks) {
    refs.reserve(4);
    TILE_REF* p = New(TILE_KIND_PAGE_GRAPHIC);
    Tile_SetGraphicText(p, "Logo");
    TILE_ANCHOR a{};
    a.lineWeight = 3;
    Tile_SetAnchor(p, &a);
    p->pageGraphic->graphic.cache56 = Block(12);
    // All bits are set so that the copy shows which ones it drops: 0xFFE0 below means that bits 0
    // to 4 are cleared and the rest kept.
    p->pageGraphic->flags2 = 0xFFFF;
    TILE_REF* t = New(TILE_KIND_PAGE_GRAPHIC);
    // Empties the tile that New made and builds it again before the blocks are counted, so that
    // the count below covers only what the copy allocates.
    Tile_FreeSubRcds(t);
    Tile_NewRef(t, TILE_KIND_PAGE_GRAPHIC, 0, nullptr, nullptr);
    int base = Blocks();
    // With a last argument of 0 the cache is left out and stays null in the copy. The second copy
    // below passes 1 and gets a cache.
    Tile_CopyPageGraphic(p->pageGraphic, t->pageGraphic, 0);
    EXPECT_EQ(Blocks(), base + 2) << "the anchor and the text";
    EXPECT_NE(PtrOf(t->pageGraphic->anchor), PtrOf(p->pageGraphic->anchor));
    EXPECT_EQ(PtrOf(t->pageGraphic->anchor)->lineWeight, 3);
    EXPECT_STREQ(PtrOf(t->pageGraphic->graphic.text), "Logo");
    EXPECT_NE(PtrOf(t->pageGraphic->graphic.text), PtrOf(p->pageGraphic->graphic.text));
    EXPECT_EQ(PtrOf(t->pageGraphic->graphic.cache56), nullptr);
    EXPECT_EQ(t->pageGraphic->flags2, 0xFFE0);
    // The target already owns an anchor and a text from the first copy, so it is freed and made
    // anew before it is copied into again.
    Tile_FreeSubRcds(t);
    Tile_NewRef(t, TILE_KIND_PAGE_GRAPHIC, 0, nullptr, nullptr);
    Tile_CopyPageGraphic(p->pageGraphic, t->pageGraphic, 1);
    EXPECT_NE(PtrOf(t->pageGraphic->graphic.cache56), nullptr);
    EXPECT_EQ(Tile_GetGraphicCache(t), PtrOf(t->pageGraphic->graphic.cache56));
    Tile_SetAnchor(t, nullptr);
    EXPECT_EQ(PtrOf(t->pageGraphic->anchor), nullptr);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

TEST_F(TilePropsTest, LanguageFillAndGraphicSizeGoToTheirOwners) {
    refs.reserve(4);
    TILE_REF* q = New(TILE_KIND_QST);
    TILE_REF* r = New(TILE_KIND_FIG_TEXT);
    TILE_REF* p = New(TILE_KIND_PAGE_GRAPHIC);
    // Question 3 has a text in language slot 1 and none in slot 2: slot 2
    // takes it, slot 0 keeps its own.
    q->qst->qstNum = 3;
    QST_RCD* q3 = Qst_Get(Store(), 3);
    Qst_SetText(q3, "Welche?", 1);
    Qst_SetText(q3, Lang_GetNoTextMark(), 2);
    ASSERT_STREQ(Qst_GetText(q3, 1, 1), "Welche?");
    // A slot holding the no-text mark reads as null, which is what makes it count as unset for the
    // fill below.
    ASSERT_EQ(Qst_GetText(q3, 2, 1), nullptr);
    Tile_FillUnsetLangTexts(q, 1, 2);
    ASSERT_EQ(mu.ErrStat_HowMany(), 0);
    EXPECT_STREQ(Qst_GetText(q3, 2, 1), "Welche?");
    EXPECT_STREQ(Qst_GetText(q3, 0, 1), "Text");
    EXPECT_EQ(Qst_GetText(Qst_Get(Store(), 2), 2, 1), nullptr) << "other questions untouched";
    // A grid tile fills its grid's questions: the grid is found in the store.
    const int grid = Fixture_AddGrid(Store(), 1, 1, {4});
    ASSERT_GE(grid, 1);
    QST_RCD* q4 = Qst_Get(Store(), 4);
    Qst_SetText(q4, "Vier", 1);
    Qst_SetText(q4, Lang_GetNoTextMark(), 2);
    // This is the fourth tile and uses up the reserve of 4. One more would let the vector move and
    // leave q, r and p, which are still used below, pointing at freed memory.
    TILE_REF* g = New(TILE_KIND_GRID);
    g->gridRcd = Qst_GridSlot(Store(), grid);
    Tile_FillUnsetLangTexts(g, 1, 2);
    ASSERT_EQ(mu.ErrStat_HowMany(), 0);
    EXPECT_STREQ(Qst_GetText(q4, 2, 1), "Vier");
    // A figure tile is refused with 0xD005, unlike the question and grid tiles above.
    Tile_FillUnsetLangTexts(r, 1, 2);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    EXPECT_EQ(Tile_CalcGraphicSize(p, nullptr, TILE_AUTO, nullptr, 1), 7);
    // A wrong kind of tile and a missing layout both return 0, so only the error code tells them
    // apart: 0xD011 here, MVERR_NO_OPERATION once the hooks are removed.
    EXPECT_EQ(Tile_CalcGraphicSize(q, nullptr, TILE_AUTO, nullptr, 1), 0);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
    // Without the layout installed the size is reported missing, not 0.
    Tile_SetPropHooks(nullptr);
    EXPECT_EQ(Tile_CalcGraphicSize(p, nullptr, TILE_AUTO, nullptr, 1), 0);
    EXPECT_EQ(TopErr(), MVERR_NO_OPERATION);
    EXPECT_EQ(Stack().front(), (std::pair<uint16_t, uint16_t>{0x3991, MVERR_NO_OPERATION}));
    Clear();
    EXPECT_EQ(Tile_GetAltText(q, 1, 0), nullptr);
}

} // namespace
