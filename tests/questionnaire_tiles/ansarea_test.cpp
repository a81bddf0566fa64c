/*
 * Checks the text settings and the answer area of question tiles: starting values, accepted
 * ranges, the table of box rectangles, dot fill and forced breaks. A refused call is expected to
 * post an error code and leave the stored value as it was; that error is then cleared, so that the
 * next check sees only its own. For rectangles, Qst_AnsAreaPrepareRects first sizes the table from
 * layout and scale, and only then can slots be written by box code and read back singly, as a
 * union or by stepping.
 */
#include "qtiles_fixture.h"

#include <functional>

#include "platform/base/codec.h"
#include "util/textwrap.h"

namespace {

using AnsAreaTest = QTilesTest;

// The slot count of a tile's box rectangle table (0 without one).
int Slots(const TILE_REF* t) {
    // The table starts with its slot count as a 16-bit number, followed by the rectangles, so it
    // is read as raw bytes.
    const void* b = t->ans->boxRects;
    return b ? pbase::LoadU16(static_cast<const uint8_t*>(b)) : -1;
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(AnsAreaTest, NewTilesAndTilesWithoutAnArea) {
    TILE_REF* t = New(TILE_KIND_QST_BOXES);
    EXPECT_EQ(Qst_TileLeftIndent(t), TILE_AUTO);
    EXPECT_EQ(Qst_TileFirstIndent(t), TILE_AUTO);
    EXPECT_EQ(Qst_TileRightIndent(t), TILE_AUTO);
    EXPECT_EQ(Qst_TileTextAlign(t), 0);
    EXPECT_EQ(Qst_TileTextStyle(t), 1);
    EXPECT_EQ(Qst_AnsAreaLabelStyle(t), 2);
    EXPECT_EQ(Val(t->ans->areaSize), TILE_AUTO); // gap below the question
    EXPECT_EQ(Val(t->ans->indent), TILE_AUTO);   // scale-entry left indent
    EXPECT_EQ(Qst_AnsAreaBoxStep(t), TILE_AUTO);
    EXPECT_EQ(Qst_AnsAreaFirstBoxOfs(t), TILE_AUTO);
    EXPECT_EQ(Qst_AnsAreaEntryWidth(t), TILE_AUTO);
    EXPECT_EQ(Val(t->ans->flags), 0);
    EXPECT_EQ(Qst_AnsAreaLayout(t), 0);

    // An in-line graphic has no answer area: the area's getters give their
    // none value without an error, its text style is the graphic's.
    TILE_REF* g = New(TILE_KIND_INLINE);
    EXPECT_EQ(Qst_AnsAreaLayout(g), 0);
    EXPECT_EQ(Qst_AnsAreaLabelStyle(g), 0);
    EXPECT_EQ(Qst_AnsAreaIsRightOfText(g), 0);
    EXPECT_EQ(Qst_AnsAreaRectPtr(g), nullptr);
    EXPECT_TRUE(SameRect(Qst_AnsAreaRect(g), RECT{}));
    EXPECT_EQ(Qst_TileTextStyle(g), 3);
    EXPECT_EQ(Errors(), 0);
    // ... but it has no paragraph.
    Qst_TileTextAlign(g);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
    Qst_AnsAreaLayout(nullptr);
    EXPECT_EQ(TopErr(), 0xD003);
    Clear();
}

// Each setter: a value it takes, and a value it refuses with its error
// (which changes nothing).
TEST_F(AnsAreaTest, SettersTakeTheirRangesOnly) {
    using Set = std::function<void(TILE_REF*, int)>;
    using Get = std::function<int(TILE_REF*)>;
    struct Case {
        const char* name;
        int kind;
        Set set;
        // Ordering and the web n/a choice are read straight from the box flags, bits 21-22 and
        // 25-26. An n/a choice of 3 is refused although two bits could hold it.
        Get get;
        // The values sit at the limits: the left and right indent together check both ends of 0 to
        // 28800, while the first-line indent may go down to -28800. The entry width has a row for
        // each of the two tile kinds.
        int good, bad;
        uint16_t err;
    } cases[] = {
        {"align", 5, Qst_TileSetTextAlign, Qst_TileTextAlign, 3, 4, 0xD005},
        {"left", 5, Qst_TileSetLeftIndent, Qst_TileLeftIndent, 28800, -1, 0xD005},
        {"right", 4, Qst_TileSetRightIndent, Qst_TileRightIndent, 0, 28801, 0xD005},
        {"first", 5, Qst_TileSetFirstIndent, Qst_TileFirstIndent, -28800, -28801, 0xD005},
        {"style", 4, Qst_TileSetTextStyle, Qst_TileTextStyle, 32767, 0, 0xD005},
        {"layout", 5, Qst_AnsAreaSetLayout, Qst_AnsAreaLayout, 17, 18, 0xD005},
        {"labels", 5, Qst_AnsAreaSetLabelStyle, Qst_AnsAreaLabelStyle, 1, 0, 0xD005},
        {"entry (tail)", 4, Qst_AnsAreaSetEntryWidth, Qst_AnsAreaEntryWidth, 1, 0, 0xD005},
        {"entry (boxes)", 5, Qst_AnsAreaSetEntryWidth, Qst_AnsAreaEntryWidth, 32767, -2, 0xD005},
        {"step", 5, Qst_AnsAreaSetBoxStep, Qst_AnsAreaBoxStep, 1, 0, 0xD005},
        {"first box", 5, Qst_AnsAreaSetFirstBoxOfs, Qst_AnsAreaFirstBoxOfs, 500, 0, 0xD005},
        {"step used", 5, Qst_AnsAreaSetUsedBoxStep, Qst_AnsAreaUsedBoxStep, 0, -1, 0xD005},
        {"centre", 5, Qst_AnsAreaSetFirstBoxCentre, Qst_AnsAreaFirstBoxCentre, 1, 0, 0xD005},
        {"ordering", 5, Qst_AnsAreaSetOrdering,
         [](TILE_REF* t) { return int((t->box->flags >> 21) & 3); }, 3, 4, 0xD011},
        {"web n/a", 5, Qst_AnsAreaSetWebNaBox,
         [](TILE_REF* t) { return int((t->box->flags >> 25) & 3); }, 2, 3, 0xD011},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh tile for each row keeps an earlier row from supplying the expected value.
        TILE_REF* t = New(c.kind);
        c.set(t, c.good);
        EXPECT_EQ(Errors(), 0);
        EXPECT_EQ(c.get(t), c.good);
        c.set(t, c.bad);
        EXPECT_EQ(TopErr(), c.err);
        Clear();
        EXPECT_EQ(c.get(t), c.good);
    }

    // A question tile without boxes has no box layout.
    TILE_REF* k4 = New(TILE_KIND_QST);
    // The setter refuses a tile without boxes, but the getter still answers, with TILE_AUTO.
    Qst_AnsAreaSetBoxStep(k4, 100);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
    EXPECT_EQ(Qst_AnsAreaBoxStep(k4), TILE_AUTO);

    TILE_REF* t = New(TILE_KIND_QST_BOXES);
    Qst_AnsAreaSetRightOfText(t, 3); // the low bit
    EXPECT_EQ(Qst_AnsAreaIsRightOfText(t), 1);
    Qst_AnsAreaSetRect(t, nullptr);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    // Bit sets: both given or both absent.
    const uint8_t bits[] = {0x0A};
    // Null bits with a count and bits with a negative count are both refused; null with 0 is the
    // way to remove the set.
    Qst_AnsAreaSetHiddenBoxes(t, nullptr, 3);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
    Qst_AnsAreaSetHiddenBoxes(t, bits, -1);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
    Qst_AnsAreaSetHiddenBoxes(t, bits, 5);
    ASSERT_NE(Val(t->box->boxBits1), nullptr);
    EXPECT_EQ(Val(t->box->boxBits1)[0], 0x0A);
    Qst_AnsAreaSetHiddenBoxes(t, nullptr, 0);
    EXPECT_EQ(Val(t->box->boxBits1), nullptr);
    // The tile owns the wraps it is given; a second one replaces the first.
    TILE_REF* q = New(TILE_KIND_QST);
    for (int i = 0; i < 2; ++i) {
        TEXTWRAP* w = nullptr;
        TEXTWRAP::Create(nullptr, &Util(), &w);
        Qst_TileSetTextWrap(q, w);
        EXPECT_EQ(Qst_TileTextWrap(q), w);
    }
}

// A 5-box checkbox area: the table has a slot per position and four more;
// stepping follows the drawing order and passes over empty rectangles.
TEST_F(AnsAreaTest, CheckboxRectanglesStepInDrawingOrder) {
    TILE_REF* t = BoxTile(ENTRY_CHECKBOXES);
    Qst_AnsAreaPrepareRects(t, Sc(CheckScale(5, false)), nullptr);
    ASSERT_EQ(Slots(t), 9);
    // Two bytes of count and 8 bytes per rectangle make 74 for the 9 slots.
    ASSERT_GE(Util().ShoSize(Val(t->ans->boxRects)), 2 + 9 * 8);
    // The left edge tells the code: 10 * (code + 9) gives 10 for -8, 80 for -1 and 110 for 2. Code
    // 3 gets no rectangle, so the walk has to pass over it.
    for (int code : {-1, -8, -2, 1, 2, 4, 5})
        Qst_SetAnsBoxRect(t, code, 10 * (code + 9), 0, 10 * (code + 9) + 5, 5);
    std::vector<int> seen;
    RECT r;
    // A start value of 0 yields the first box drawn, and each call replaces code with the next
    // one.
    for (int code = 0; Qst_NextAnsBox(t, &code, &r);)
        seen.push_back(code);
    EXPECT_EQ(seen, (std::vector<int>{-1, -8, -2, 1, 2, 4, 5}));
    // The union stops at code -1, the first one drawn.
    Qst_GetAnsBoxRect(t, &r, ANS_BOX_UNION, 0, 0);
    EXPECT_TRUE(SameRect(r, RECT{}));
    Qst_SetAnsBoxRect(t, -1, 0, 0, 0, 0);
    // With -1 emptied, the union runs from the left of -8 at 10 to the right of 5 at 145. The
    // offsets 7, 7 are not added to it, while box 2 below is shifted by 100 and 1000.
    Qst_GetAnsBoxRect(t, &r, ANS_BOX_UNION, 7, 7);
    EXPECT_TRUE(SameRect(r, RECT{10, 0, 145, 5}));
    Qst_GetAnsBoxRect(t, &r, 2, 100, 1000);
    EXPECT_TRUE(SameRect(r, RECT{210, 1000, 215, 1005}));
    EXPECT_EQ(Errors(), 0);

    // Stored values: negative left and top become 0, right and bottom at
    // least the given left and top.
    struct Case {
        RECT in, stored;
    } cases[] = {
        {{100, 0, 50, 10}, {100, 0, 100, 10}},
        {{0, 500, 10, 300}, {0, 500, 10, 500}},
        {{-40, -30, 20, 20}, {0, 0, 20, 20}},
    };
    for (const Case& c : cases) {
        Qst_SetAnsBoxRect(t, 3, c.in.left, c.in.top, c.in.right, c.in.bottom);
        Qst_GetAnsBoxRect(t, &r, 3, 0, 0);
        EXPECT_TRUE(SameRect(r, c.stored))
            << r.left << " " << r.top << " " << r.right << " " << r.bottom;
    }
    // Codes without a slot.
    Qst_SetAnsBoxRect(t, 6, 0, 0, 1, 1);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    Qst_AnsAreaPrepareRects(t, nullptr, nullptr); // released
    // Without a table even the IfAny setter reports an error.
    Qst_SetAnsBoxRectIfAny(t, 1, 0, 0, 1, 1);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
    Qst_AnsAreaSetLayout(t, ENTRY_GRAPHIC);
    Qst_AnsAreaPrepareRects(t, Sc(1), nullptr);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
}

TEST_F(AnsAreaTest, TableSizesByLayout) {
    DOCUMENT* d = Paper();
    d->qstnr->spacing[1] = 250; // pitch 200
    int pattern = AddScale(SC_WRITTEN);
    // Six of the nine characters are # places; the brackets and the space get no slot.
    Util().ShoStrCpy(&Sc(pattern)->pattern, "(###) ###");
    int plain = AddScale(SC_WRITTEN);
    int boxes = CheckScale(3, true);
    struct Case {
        int layout, scale, slots;
    } cases[] = {
        {ENTRY_BUBBLES, pattern, 6},      // the pattern's characters
        {ENTRY_PATTERN_BOX, plain, 10},   // (1999 + 1) / 200
        {ENTRY_NUMBERED_RULER, boxes, 8}, // 3 boxes and Other, and 4
        {ENTRY_LIST, boxes, 2},           {ENTRY_BAR_GRAPH, boxes, 4}, {ENTRY_WRITE_IN, plain, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        TILE_REF* t = BoxTile(c.layout);
        t->ans->ansWidth = 1999;
        Qst_AnsAreaPrepareRects(t, Sc(c.scale), d);
        EXPECT_EQ(Slots(t), c.slots);
    }
    TILE_REF* t = BoxTile(ENTRY_TICK_BOX);
    // One unit is added to the width before dividing: (1999 + 1) / 200 = 10, while (1998 + 1) /
    // 200 is cut down to 9.
    EXPECT_EQ(Qst_TickCellCount(t, 1999, d), 10);
    EXPECT_EQ(Qst_TickCellCount(t, 1998, d), 9);
    EXPECT_EQ(Qst_TickCellCount(t, 1999, nullptr), 0); // no settings: no cells
    EXPECT_EQ(Val(t->ans->boxRects), nullptr);
    // A spacing of 0 leaves no pitch to divide by, and the answer is then no cells.
    d->qstnr->spacing[1] = 0;
    EXPECT_EQ(Qst_TickCellCount(t, 1999, d), 0);
    // A bar graph steps through its three parts and its n/a box.
    TILE_REF* bar = BoxTile(ENTRY_BAR_GRAPH);
    Qst_AnsAreaPrepareRects(bar, Sc(boxes), nullptr);
    for (int code : {-2, -3, -4, -5})
        Qst_SetAnsBoxRect(bar, code, 0, 0, 10, 10);
    std::vector<int> seen;
    // The walk may start at a code below all slots, here -20, and goes upwards from -5 to -2. The
    // rectangle argument is optional.
    for (int code = -20; Qst_NextAnsBox(bar, &code, nullptr);)
        seen.push_back(code);
    EXPECT_EQ(seen, (std::vector<int>{-5, -4, -3, -2}));
}

TEST_F(AnsAreaTest, DotFillFollowsModeAndDocument) {
    struct Case {
        // Mode 1 follows bit 0 of the document's flags; 2 turns the fill on and 3 turns it off
        // against the document's choice. In a web survey even mode 2 gives no fill.
        int mode;
        bool web, docChoice;
        int fill;
    } cases[] = {
        {1, false, true, 1}, {1, false, false, 0}, {2, false, false, 1},
        {3, false, true, 0}, {2, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        DOCUMENT* d = c.web ? Web(3) : Paper();
        d->qstnr->flags = uint16_t(c.docChoice ? 1 : 0);
        TILE_REF* t = New(TILE_KIND_QST);
        // The mode sits in bits 5 and 6 of flags2, so mode 2 is 0x40; the other bits have to
        // survive.
        t->qhead->flags2 = uint16_t((t->qhead->flags2 & ~0x60u) | (c.mode << 5));
        EXPECT_EQ(Qst_TileDotFill(t, d), c.fill);
        EXPECT_EQ(Doc_IsPaperQstnr(d), c.web ? 0 : 1);
    }
    TILE_REF* t = New(TILE_KIND_QST);
    // Mode 0 is not a valid setting and is reported as an error.
    t->qhead->flags2 &= uint16_t(~0x60u);
    Qst_TileDotFill(t, Paper());
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
    EXPECT_EQ(Doc_IsPaperQstnr(nullptr), 1);
}

TEST_F(AnsAreaTest, ForcedBreaksCountOnlyForTheScalesBoxes) {
    SCALE_RCD* sc = Sc(CheckScale(5, false));
    struct Case {
        int layout;
        uint8_t bits;
        int breaks;
    } cases[] = {
        {ENTRY_CHECKBOXES, 0x04, 1}, // box 3
        {ENTRY_CHECKBOXES, 0x20, 0}, // box 6: beyond the scale
        {ENTRY_CIRCLE, 0x04, 0},
    };
    for (const Case& c : cases) {
        TILE_REF* t = BoxTile(c.layout);
        EXPECT_EQ(Qst_AnsAreaHasBreaks(t, sc), 0); // no bit set yet
        // Eight bits are stored though the scale has five boxes, so the bit for box 6 is passed in
        // and must be ignored when breaks are looked for. The circle layout has no breaks even
        // with the bit that counts for checkboxes.
        Qst_AnsAreaSetBreakBoxes(t, &c.bits, 8);
        EXPECT_EQ(Qst_AnsAreaHasBreaks(t, sc), c.breaks) << int(c.bits);
    }
}

} // namespace
