/*
 * Checks which boxes a tile shows, in what order, and how each position translates into a value, a
 * box code and a label. Qst_BuildBoxPositions works this out from scale, layout, ordering, hidden
 * boxes and document and stores it in the tile's box data; stepping, conversion and labels then
 * read it from there, so a tile has to be built first. Random orders come from one shared
 * generator, which is seeded right before each build whose order is checked. The last test carries
 * marking and rebuilding through a whole tile list.
 */
#include "qtiles_fixture.h"

#include "appstate/appglob.h"
#include "platform/base/random.h"
#include "project/doclist.h"
#include "questionnaire/qst_anspos.h"
#include "tiles/tile_access.h"
#include "tiles/tile_listops.h"

namespace {

class AnsPosTest : public QTilesTest {
protected:
    // The values and codes run in drawing order, one entry per position. The members na, other and
    // noAnswer are positions counted from 0, with 255 for a box that is not there.
    struct POSITIONS {
        int count;
        std::vector<int> values, codes;
        std::vector<int> order; // empty: scale order
        int na, other, noAnswer;
    };
    // Builds the positions of a checkbox tile and reads them back.
    POSITIONS Build(TILE_REF* t, int scale, const DOCUMENT* d) {
        Qst_BuildBoxPositions(t, Sc(scale), t->box, d);
        return Read(t, scale);
    }
    POSITIONS Read(TILE_REF* t, int scale) {
        POSITIONS p{};
        p.count = int16_t(t->box->reserved28 & 0xFFFF);
        // Stepping starts at -1, one before the first position.
        for (int pos = -1; Qst_NextAnsPos(t, &pos);) {
            p.values.push_back(Qst_AnsPosToValue(t, pos, Sc(scale)));
            p.codes.push_back(Qst_AnsPosToBoxCode(t, pos, Sc(scale)));
        }
        if (const uint8_t* o = t->box->boxOrder)
            for (int i = 0; i < p.count; ++i)
                p.order.push_back(o[i]);
        p.na = t->box->naPlace;
        p.other = t->box->otherPlace;
        p.noAnswer = t->box->noAnsPlace;
        return p;
    }
    void SetOrdering(TILE_REF* t, int o) { Qst_AnsAreaSetOrdering(t, o); }
    std::string Label(TILE_REF* t, int pos, int scale, const DOCUMENT* d, int format,
                      int size = 300) {
        // The filler makes a missing terminator show up: the text reads back correctly only if
        // Qst_AnsPosLabel ends it itself.
        std::vector<char> buf(size_t(size), 'x');
        Qst_AnsPosLabel(t, pos, Sc(scale), d, format, buf.data(), size, nullptr);
        return buf.data();
    }
};

TEST_F(AnsPosTest, CheckboxPositionsOnPaperAndInWebSurveys) {
    const int sc = CheckScale(5, true);
    TILE_REF* t = BoxTile(ENTRY_CHECKBOXES);
    POSITIONS p = Build(t, sc, Paper());
    EXPECT_EQ(p.count, 6);
    EXPECT_EQ(p.values, (std::vector<int>{1, 2, 3, 4, 5, 254}));
    EXPECT_EQ(p.codes, (std::vector<int>{1, 2, 3, 4, 5, -8}));
    EXPECT_TRUE(p.order.empty());
    EXPECT_EQ(p.other, 5);
    EXPECT_EQ(p.na, 255);
    EXPECT_EQ(p.noAnswer, 255);

    // The no-answer box comes after Other, which keeps position 5. It has value 0 and code -7,
    // where Other has 254 and -8.
    Qst_AnsAreaSetWebNaBox(t, 1);
    p = Build(t, sc, Web(8));
    EXPECT_EQ(p.count, 7);
    EXPECT_EQ(p.other, 5);
    EXPECT_EQ(p.noAnswer, 6);
    EXPECT_EQ(p.values.back(), 0);
    EXPECT_EQ(p.codes.back(), -7);
}

// When a no-answer box joins a checkbox area.
TEST_F(AnsPosTest, NoAnswerBoxRules) {
    const int single = CheckScale(4, false), multi = CheckScale(4, false, false, true),
              withNa = CheckScale(4, false, true);
    const int must = AddQ(single), may = AddQ(single);
    Qst_Get(s, must)->minAns = 1;
    struct Case {
        const char* name;
        // The four boxes give a count of 4, and a no-answer box makes it 5. In the paged modes 8
        // and 22, choice 1 adds the box even if the question must be answered, 2 leaves it out and
        // 0 goes by minAns. In mode 3 with choice 0 the web option bit decides and minAns does
        // not.
        int scale, layout, mode, choice, q;
        bool optionBit;
        int count;
    } cases[] = {
        {"paged, choice yes", single, ENTRY_CHECKBOXES, 8, 1, must, true, 5},
        {"paged, choice no", single, ENTRY_CHECKBOXES, 8, 2, may, false, 4},
        {"paged, automatic", single, ENTRY_CHECKBOXES, 8, 0, may, false, 5},
        {"paged, must be answered", single, ENTRY_CHECKBOXES, 22, 0, must, false, 4},
        {"web option bit 17", single, ENTRY_CHECKBOXES, 3, 0, may, true, 4},
        {"not paged", single, ENTRY_CHECKBOXES, 3, 0, must, false, 5},
        {"multi-answer", multi, ENTRY_CHECKBOXES, 8, 1, may, false, 4},
        {"own n/a box", withNa, ENTRY_CHECKBOXES, 8, 1, may, false, 5},
        {"other layout", single, ENTRY_LIST, 8, 1, may, false, 4},
        {"paper", single, ENTRY_CHECKBOXES, 0, 1, may, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TILE_REF* t = BoxTile(c.layout, c.q);
        Qst_AnsAreaSetWebNaBox(t, c.choice);
        DOCUMENT* d = c.mode ? Web(c.mode) : Paper();
        // New web settings have the bit set.
        if (c.mode && !c.optionBit) d->qstnr->web->flagsA &= ~WEB_A_NO_NA_BUTTON;
        POSITIONS p = Build(t, c.scale, d);
        EXPECT_EQ(p.count, c.count);
        // The fifth box here is the scale's own n/a box, so no no-answer box is added beside it.
        if (c.scale == withNa) {
            EXPECT_EQ(p.na, 4);
            EXPECT_EQ(p.values.back(), 253);
            EXPECT_EQ(p.codes.back(), -2);
        }
    }
}

TEST_F(AnsPosTest, HiddenBoxesAndOrders) {
    const int sc = CheckScale(5, true);
    TILE_REF* t = BoxTile(ENTRY_CHECKBOXES);
    const uint8_t hidden = 0x0A; // boxes 2 and 4
    Qst_AnsAreaSetHiddenBoxes(t, &hidden, 5);
    SetOrdering(t, BOX_ORDER_REVERSED);
    POSITIONS p = Build(t, sc, Paper());
    EXPECT_EQ(p.count, 4);
    // Boxes 2 and 4 are hidden and the rest reversed, but Other, 254, stays last.
    EXPECT_EQ(p.order, (std::vector<int>{5, 3, 1, 254}));
    EXPECT_EQ(p.values, (std::vector<int>{5, 3, 1, 254}));
    EXPECT_EQ(p.other, 3);

    // Drag-and-drop order keeps the previous list's usable entries first.
    const int four = CheckScale(4, false);
    TILE_REF* d = BoxTile(ENTRY_CHECKBOXES);
    // Of 3, 3, 9, 1 the second 3 is dropped, as is 9, which is no box of this scale; the missing 2
    // and 4 follow in scale order.
    uint8_t* previous = Block<uint8_t>({3, 3, 9, 1});
    Qst_AnsAreaSetBoxOrder(d, previous);
    // The list is freed before the build, so the tile must hold its own copy.
    Util().ShoFree(&previous);
    SetOrdering(d, BOX_ORDER_DRAG);
    p = Build(d, four, Paper());
    EXPECT_EQ(p.order, (std::vector<int>{3, 1, 2, 4}));
    EXPECT_EQ(p.codes, (std::vector<int>{3, 1, 2, 4}));

    // A rating scale keeps no random order: its ordering goes back to 0.
    const int rating = RatingScale(1, 5);
    TILE_REF* r = BoxTile(ENTRY_CIRCLE);
    SetOrdering(r, BOX_ORDER_RANDOM);
    p = Build(r, rating, Paper());
    EXPECT_EQ(p.values, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(int((r->box->flags >> 21) & 3), 0);
}

TEST_F(AnsPosTest, RandomOrderDrawsFromTheSeededGenerator) {
    const int sc = CheckScale(5, false);
    TILE_REF* t = BoxTile(ENTRY_CHECKBOXES);
    SetOrdering(t, BOX_ORDER_RANDOM);
    // The generator's first draws after seed 1 are 41, 18467, 6334, 26500.
    pbase::CSrand(1);
    // The result fits draws scaled to the boxes left: 41 * 5 / 32768 = 0 takes box 1, 18467 * 4 /
    // 32768 = 2 takes 4 out of 2 3 4 5, 6334 * 3 / 32768 = 0 takes 2, 26500 * 2 / 32768 = 1 takes
    // 5 out of 3 5, and 3 remains.
    EXPECT_EQ(Build(t, sc, Paper()).order, (std::vector<int>{1, 4, 2, 5, 3}));
    // Each build draws anew, so the seed has to be set again to get the same order.
    pbase::CSrand(1);
    EXPECT_EQ(Build(t, sc, Paper()).order, (std::vector<int>{1, 4, 2, 5, 3}));

    // No randomizing in a web survey, nor while answer entry is open; the
    // ordering stays 1.
    EXPECT_TRUE(Build(t, sc, Web(3)).order.empty());
    // An address that is not null marks answer entry as open. It belongs to a local variable, so
    // the application's pointer must be set back to null before the test ends.
    int entry = 0;
    *App_GetAnsEntryPtr() = &entry;
    EXPECT_TRUE(Build(t, sc, Paper()).order.empty());
    *App_GetAnsEntryPtr() = nullptr;
    EXPECT_EQ(int((t->box->flags >> 21) & 3), BOX_ORDER_RANDOM);
}

TEST_F(AnsPosTest, RatingValuesAndLabels) {
    const int five = RatingScale(1, 5), four = RatingScale(1, 4);
    DOCUMENT* d = Paper();
    TILE_REF* t = BoxTile(ENTRY_CIRCLE);
    SetOrdering(t, BOX_ORDER_REVERSED);
    POSITIONS p = Build(t, five, d);
    EXPECT_EQ(p.values, (std::vector<int>{5, 4, 3, 2, 1}));
    EXPECT_EQ(p.codes, (std::vector<int>{5, 4, 3, 2, 1}));
    EXPECT_EQ(Label(t, 0, five, d, 3), "5 = High");
    EXPECT_EQ(Label(t, 2, five, d, 3), "3"); // the middle label is empty
    // The formats, for the low end at position 4.
    struct Case {
        int format;
        const char* text;
    } cases[] = {{0, "1"},   {1, "1 Low"}, {2, "Low\r\n1"}, {3, "1 = Low"},
                 {4, "Low"}, {5, "1 Low"}, {6, "1 Low"}};
    for (const Case& c : cases)
        EXPECT_EQ(Label(t, 4, five, d, c.format), c.text) << c.format;
    // Format 6 changes sides: the number comes first at the low end, the label at the high end.
    EXPECT_EQ(Label(t, 0, five, d, 6), "High 5");
    // The label is cut to the caller's buffer.
    EXPECT_EQ(Label(t, 0, five, d, 3, 4), "5 =");

    TILE_REF* e = BoxTile(ENTRY_CIRCLE);
    Build(e, four, d);
    int v = 0;
    char buf[20];
    // The last argument receives the value, 2 for position 1. An inner value without a label of
    // its own shows the number alone, with no equals sign.
    Qst_AnsPosLabel(e, 1, Sc(four), d, 3, buf, sizeof buf, &v);
    EXPECT_EQ(v, 2);
    EXPECT_STREQ(buf, "2");
}

TEST_F(AnsPosTest, BoxLabelsAndFailures) {
    const int sc = CheckScale(3, true);
    DOCUMENT* d = Web(8);
    std::strcpy(d->qstnr->other, "Something else");
    // With this text empty, the label of the no-answer box falls back to N/A.
    d->qstnr->noAnswer[0] = 0;
    TILE_REF* t = BoxTile(ENTRY_CHECKBOXES);
    Qst_AnsAreaSetWebNaBox(t, 1);
    Build(t, sc, d);
    EXPECT_EQ(Label(t, 0, sc, d, 0), "Box 1");
    EXPECT_EQ(Label(t, 1, sc, d, 5), "2=Box 2");
    EXPECT_EQ(Label(t, 3, sc, d, 0), "Something else");
    EXPECT_EQ(Label(t, 4, sc, d, 0), "N/A");

    Qst_AnsPosToValue(t, 5, Sc(sc));
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    Qst_NextAnsPos(t, nullptr);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    char buf[8];
    Qst_AnsPosLabel(t, 0, Sc(sc), nullptr, 0, buf, sizeof buf, nullptr);
    EXPECT_EQ(TopErr(), 0xD001);
    Clear();
    // Scales without boxes leave the layout alone.
    TILE_REF* w = BoxTile(ENTRY_CHECKBOXES);
    Qst_BuildBoxPositions(w, Sc(AddScale(SC_WRITTEN)), w->box, d);
    // A build that ran would have stored 255 for the missing n/a box.
    EXPECT_EQ(Val(w->box->naPlace), 0);
}

// Tiles that show boxes in random order are marked for a new order, and the
// tiles after them for a new layout; rebuilding gives them their orders.
TEST_F(AnsPosTest, MarkingAndRebuildingRandomOrders) {
    const int random = CheckScale(4, false), ascending = CheckScale(4, false, false, false, 1);
    TILE_LIST* list = nullptr;
    ASSERT_EQ(Tile_NewList(&list, TILE_LIST_QST), 0);
    // Only the third tile both asks for a random order and has a scale that allows it; the
    // ascending scale of the second rules it out.
    struct Tile {
        int scale, ordering;
    } tiles[] = {{random, BOX_ORDER_SCALE},
                 {ascending, BOX_ORDER_RANDOM},
                 {random, BOX_ORDER_RANDOM},
                 {random, BOX_ORDER_SCALE}};
    for (const Tile& t : tiles) {
        TILE_REF r;
        Tile_NewRef(&r, TILE_KIND_QST_BOXES, 1, nullptr, s);
        r.qstBoxes->qstNum = int16_t(AddQ(t.scale));
        Qst_AnsAreaSetLayout(&r, ENTRY_CHECKBOXES);
        Qst_AnsAreaSetOrdering(&r, t.ordering);
        Tile_Insert(list, &r, list->count + 1, 0, nullptr, 0, 1, 0);
    }
    for (int n = 1; n <= list->count; ++n) {
        TILE_REF r;
        Tile_GetRef(list, &r, n, s);
        Tile_SetUpdFlags(&r, 0, 0);
    }
    EXPECT_EQ(Qst_MarkRandomOrderTiles(list), 1);
    std::vector<int> flags;
    for (int n = 1; n <= list->count; ++n) {
        TILE_REF r;
        Tile_GetRef(list, &r, n, s);
        flags.push_back(Tile_GetUpdFlags(&r));
    }
    // The 5 is 4 for a new order plus 1 for a new layout; the fourth tile, behind it, gets the 1
    // alone.
    EXPECT_EQ(flags, (std::vector<int>{0, 0, 5, 1}));
    pbase::CSrand(1);
    Qst_RebuildMarkedBoxOrders(list, Paper());
    TILE_REF r;
    Tile_GetRef(list, &r, 3, s);
    // Only this tile draws: 41 * 4 / 32768 = 0 takes 1, 18467 * 3 / 32768 = 1 takes 3 out of 2 3
    // 4, 6334 * 2 / 32768 = 0 takes 2, and 4 remains.
    EXPECT_EQ(Read(&r, random).order, (std::vector<int>{1, 3, 2, 4}));
    Tile_GetRef(list, &r, 4, s);
    EXPECT_EQ(Val(r.box->boxOrder), nullptr);
    Tile_FreeList(&list);
}

} // namespace
