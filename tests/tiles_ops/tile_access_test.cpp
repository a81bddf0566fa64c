// Placement accessors by tile kind, as a table of calls and results.
#include "../tiles/tiles_fixture.h"

#include "tiles/tile_access.h"
#include "tiles/tile_number.h"
#include "tiles/tile_listops.h"

#include <functional>
#include <string>

namespace {

// Checks tile accessors through tables: one test sets and reads placement values on four kinds of
// tile, the other formats question labels from a small list. In the first, the fixture owns the
// tiles and the rows run in order on the same four, so a value set by one row is still there for
// later rows. Errors are read from the error stack after each row, which is then cleared.
class TileAccessTest : public TilesTest {
protected:
    void TearDown() override {
        for (TILE_REF& r : refs)
            Tile_FreeSubRcds(&r);
        TilesTest::TearDown();
    }
    // The pointer returned points into refs, so it holds only while the vector does not
    // reallocate.
    TILE_REF* New(int kind) {
        refs.emplace_back();
        Tile_NewRef(&refs.back(), kind, 1, nullptr, nullptr);
        return &refs.back();
    }
    std::vector<TILE_REF> refs;
};

TEST_F(TileAccessTest, GettersAndSettersByKind) {
    // Room is reserved before the first New: growing the vector later would move the tiles and
    // leave q, r, p and s dangling.
    refs.reserve(8);
    TILE_REF* q = New(TILE_KIND_QST);
    TILE_REF* r = New(TILE_KIND_FIG_TEXT);
    TILE_REF* p = New(TILE_KIND_PAGE_GRAPHIC);
    TILE_REF* s = New(TILE_KIND_SMALL);
    using Set = std::function<void(TILE_REF*)>;
    using Get = std::function<int(TILE_REF*)>;
    // A null set or get is skipped, and a skipped get counts as 0. Flags are normalised: setting
    // new page to 3 on q reads back as 1.
    struct Case {
        const char* what;
        TILE_REF* ref;
        Set set;
        Get get;
        int want;
        uint16_t err; // on the set or the get
    } cases[] = {
        {"new page Q", q, [](TILE_REF* t) { Tile_SetNewPage(t, 3); }, Tile_GetNewPage, 1, 0},
        {"new page R", r, [](TILE_REF* t) { Tile_SetNewPage(t, 1); }, Tile_GetNewPage, 1, 0},
        {"new page P reads 0", p, nullptr, Tile_GetNewPage, 0, 0},
        {"new page P refused", p, [](TILE_REF* t) { Tile_SetNewPage(t, 1); }, nullptr, 0, 0xD011},
        {"down from top P", p, nullptr, Tile_GetDownFromTop, 0, 0xD011},
        {"width 0 refused", q, [](TILE_REF* t) { Tile_SetWidth(t, 0); }, nullptr, 0, 0xD011},
        {"width auto", q, [](TILE_REF* t) { Tile_SetWidth(t, TILE_AUTO); }, Tile_GetWidth,
         TILE_AUTO, 0},
        {"width P", p, [](TILE_REF* t) { Tile_SetWidth(t, 32767); }, Tile_GetWidth, 32767, 0},
        {"down from top 0", q, [](TILE_REF* t) { Tile_SetDownFromTop(t, 0); }, Tile_GetDownFromTop,
         0, 0},
        {"column 0", q, [](TILE_REF* t) { Tile_SetColumn(t, 0); }, nullptr, 0, 0xD011},
        {"column 8", q, [](TILE_REF* t) { Tile_SetColumn(t, 8); }, nullptr, 0, 0xD011},
        {"column 7", q, [](TILE_REF* t) { Tile_SetColumn(t, 7); }, Tile_GetColumn, 7, 0},
        {"column R without layout", r, [](TILE_REF* t) { Tile_SetColumn(t, 2); }, nullptr, 0,
         0xD011},
        {"section 65535", r, [](TILE_REF* t) { Tile_SetSectionNum(t, 65535); }, Tile_GetSectionNum,
         65535, 0},
        {"updates added", q,
         [](TILE_REF* t) {
             // The last argument picks replace (0) or add (1): 1 is stored, then 4 joins it,
             // giving 5.
             Tile_SetUpdFlags(t, 1, 0);
             Tile_SetUpdFlags(t, 4, 1);
         },
         Tile_GetUpdFlags, 5, 0},
        {"updates S one bit", s, [](TILE_REF* t) { Tile_SetUpdFlags(t, 6, 1); }, Tile_GetUpdFlags,
         1, 0},
        {"grips S", s,
         [](TILE_REF* t) {
             // Grips 3 less bit 1 leaves 2.
             Tile_SetGripBits(t, 3, 0);
             Tile_ClearGripBits(t, 1);
         },
         Tile_GetGripBits, 2, 0},
        {"grips P", p, nullptr, Tile_GetGripBits, 0, 0xD011},
        {"beside R", r, [](TILE_REF* t) { Tile_SetBeside(t, 1); }, Tile_GetBeside, 1, 0},
        {"null", nullptr, nullptr, Tile_GetWidth, 0, 0xD003},
    };
    for (const Case& c : cases) {
        if (c.set) c.set(c.ref);
        int got = c.get ? c.get(c.ref) : 0;
        // One check covers both calls, so an error from either the set or the get must match err.
        EXPECT_EQ(mu.ErrStat_HowMany() ? TopErr() : 0, c.err) << c.what;
        EXPECT_EQ(got, c.want) << c.what;
        Clear();
    }
}

TEST_F(TileAccessTest, QuestionLabels) {
    TILE_LIST* list = nullptr;
    Tile_NewList(&list, TILE_LIST_QST);
    // The order fixes the tile numbers: question 2 is tile 2 and question 7 is tile 3, hence "T3:
    // " for question 7.
    for (int kind : {TILE_KIND_INLINE, TILE_KIND_QST, TILE_KIND_QST_BOXES}) {
        TILE_REF t;
        Tile_NewRef(&t, kind, 1, nullptr, nullptr);
        if (kind == TILE_KIND_QST_BOXES) static_cast<TILE_QST_BOXES*>(t.owned)->qstNum = 7;
        if (kind == TILE_KIND_QST) static_cast<TILE_QST*>(t.owned)->qstNum = 2;
        Tile_Insert(list, &t, list->count + 1, 0, nullptr, 1, 1, 0);
    }
    struct Case {
        int q, style;
        std::string want;
    } cases[] = {
        {7, 2, "Q7: "}, {7, 4, "(7) "}, {7, 3, "T3: "}, {2, 5, "(2) "}, {9, 3, ""}, {7, 6, ""},
    };
    for (const Case& c : cases) {
        // The junk shows that an empty result was really written by the call.
        char buf[32] = "junk";
        Tile_FmtQstLabel(list, c.q, c.style, 0, buf, sizeof buf);
        EXPECT_EQ(buf, c.want) << c.q << " style " << c.style;
    }
    Tile_FreeList(&list);
}

} // namespace
