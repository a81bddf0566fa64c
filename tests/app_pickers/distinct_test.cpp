#include "app/dlg_pickers.h"
#include "pickers_fixture.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_rcd.h"

#include <cstring>

namespace {

using Stack = std::vector<std::pair<int, int>>;
using Texts = std::vector<std::string>;

// Starts from a zeroed answer, so a field that Scale_SetDate does not write holds 0 and not an
// indeterminate value.
DATETIME_ANS Date(int day, int month, int year) {
    DATETIME_ANS v{};
    Scale_SetDate(&v, day, month, year);
    return v;
}

TEST_F(PickersTest, ListBoxShowsEachDistinctAnswerTextOnce) {
    int written = AddScale(SC_WRITTEN), numbers = AddScale(SC_NUMBERS);
    int dates = AddScale(SC_DATETIME);
    Scale(numbers)->numFmt = 0; // plain, no decimals
    Scale_SetDefaultFmt(&Scale(dates)->dtFmt, 1, 1);
    std::memset(Scale(dates)->dtFmt.time, 0, 4); // the date alone
    int qw = AddQ(written), qn = AddQ(numbers), qd = AddQ(dates);

    struct Case {
        const char* what;
        int q;
        FAKE_ANS_LIST answers;
        Texts before, after;
    };
    // The expected list is compared whole and in order, so new entries must follow those already
    // there. For the numbers, 1.2 and 1.4 both print as "1" without decimals, which leaves three
    // entries for four answers.
    const Case cases[] = {
        // Answers that differ only by case are two answers; an entry the list
        // already held is not added again, nor is an empty text.
        {"written", qw, {{"Blue", "blue", "", "Red"}, {}, {}}, {"Red"}, {"Red", "Blue", "blue"}},
        // Several answers that the number format shows alike give one entry.
        {"numbers", qn, {{}, {1.2f, 1.4f, 2.0f, 12.0f}, {}}, {}, {"1", "2", "12"}},
        // A format without a time half leaves the blank that would lead it.
        {"dates",
         qd,
         {{}, {}, {Date(3, 4, 2001), Date(25, 12, 2020)}},
         {},
         {"3 Apr, 01 ", "25 Dec, 20 "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pui::Control& list = C(ID_ANS_LIST);
        list.ResetContent();
        for (const std::string& t : c.before)
            list.AddString(t);
        Fakes().answers = c.answers;
        EXPECT_EQ(Dlg_FillDistinctAnsList(c.q, 0, 200, 100, nullptr, &list), 0);
        EXPECT_EQ(Entries(ID_ANS_LIST), c.after);
    }
}

TEST_F(PickersTest, TileListGetsOneNumberedCellTilePerAnswer) {
    int q = AddQ(AddScale(SC_WRITTEN));
    TILE_LIST* tiles = nullptr;
    ASSERT_EQ(Tile_NewList(&tiles, TILE_LIST_CELLS), 0);
    Fakes().answers.texts = {"blue", "green", "red"};
    // Both sizes are 2 here, the smallest the filler accepts; the refusal cases in the next test
    // show 1 being turned down.
    EXPECT_EQ(Dlg_FillDistinctAnsList(q, 1, 2, 2, tiles, nullptr), 0);
    ASSERT_EQ(tiles->count, 3);
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        auto* t = static_cast<TILE_SMALL*>(tiles->tiles[n - 1].rcd);
        EXPECT_EQ(t->kind, TILE_KIND_SMALL);
        EXPECT_STREQ(t->text, Fakes().answers.texts[size_t(n - 1)].c_str());
        // cell8 counts from 1 although the tile array starts at 0, so the tile at index 0 carries
        // 1.
        EXPECT_EQ(t->cell8, uint32_t(n));
        EXPECT_EQ(t->cell5, 1);            // column 1
        EXPECT_EQ(t->flags & 0x38, 0x38);  // option bit 3, selectable, movable
        EXPECT_EQ((t->flags >> 6) & 3, 0); // left aligned
    }
    Tile_FreeList(&tiles);
}

TEST_F(PickersTest, UnfitRequestsAreRefusedAndCollectionProblemsPassedOn) {
    int written = AddScale(SC_WRITTEN), rating = AddScale(SC_RATING);
    int numbers = AddScale(SC_NUMBERS);
    int qw = AddQ(written), qr = AddQ(rating), qn = AddQ(numbers);
    TILE_LIST* tiles = nullptr;
    ASSERT_EQ(Tile_NewList(&tiles, TILE_LIST_CELLS), 0);
    pui::Control* list = &C(ID_ANS_LIST);
    list->AddString("kept");
    Fakes().answers.texts = {"blue"};

    struct Case {
        const char* what;
        int q, size1, size2;
        TILE_LIST* tiles;
        pui::Control* list;
    };
    // Each case breaks a single rule and keeps the other arguments valid, so a refusal can be
    // traced to that rule. The sizes 200 and 100 are accepted elsewhere, which makes 201 and 1 the
    // first values outside the second size's range.
    const Case refused[] = {
        {"a rating scale", qr, 200, 100, nullptr, list},
        {"numbers into tiles", qn, 200, 100, tiles, nullptr},
        {"both targets", qw, 200, 100, tiles, list},
        {"no target", qw, 200, 100, nullptr, nullptr},
        {"a question that does not exist", 9, 200, 100, nullptr, list},
        {"first size below 2", qw, 1, 100, nullptr, list},
        {"second size above 200", qw, 200, 201, nullptr, list},
        {"second size below 2", qw, 200, 1, nullptr, list},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Dlg_FillDistinctAnsList(c.q, 0, c.size1, c.size2, c.tiles, c.list), 0xD005);
        EXPECT_EQ(Errors(), (Stack{{0x0228, 0xD005}}));
        ClearErrors();
    }
    // The arguments are checked before the collection starts, so eight refusals leave the counter
    // at 0.
    EXPECT_EQ(Fakes().collected, 0);

    // A problem of the collection comes back unchanged; nothing is listed.
    Fakes().collectResult = 74;
    EXPECT_EQ(Dlg_FillDistinctAnsList(qw, 0, 200, 100, nullptr, list), 74);
    EXPECT_EQ(Dlg_FillDistinctAnsList(qw, 0, 200, 100, tiles, nullptr), 74);
    EXPECT_EQ(Entries(ID_ANS_LIST), Texts{"kept"});
    EXPECT_EQ(tiles->count, 0);
    EXPECT_EQ(Fakes().collected, 2);
    Tile_FreeList(&tiles);
}

TEST_F(PickersTest, WithoutTheTallyEngineThereAreNoDistinctAnswers) {
    Rpt_ResetItemLookup();
    int q = AddQ(AddScale(SC_WRITTEN));
    EXPECT_EQ(Dlg_FillDistinctAnsList(q, 0, 200, 100, nullptr, &C(ID_ANS_LIST)), 0);
    EXPECT_EQ(C(ID_ANS_LIST).GetCount(), 0);
}

} // namespace
