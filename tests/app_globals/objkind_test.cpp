/*
 * Tests the check that stops an insert when a kind of object has reached its limit, and the
 * packing of kind and number into a tree item's data. The fixture replaces the program's counts by
 * two hooks: Count looks a kind up in g_counts, and Tiles reads one of two tile lists. A test sets
 * those globals, calls App_CheckObjLimit and checks its result, its text or message box, and the
 * errors reported.
 */
#include "../app_shared/app_fixture.h"

#include "appstate/objkind.h"
#include "tiles/tile_list.h"

#include <map>

namespace {

using pui::testing::Script;

std::map<uint32_t, int> g_counts;
TILE_LIST g_pageList{}, g_bodyList{};

// A kind without an entry gives false, which stands for a manager that does not exist yet; an
// entry of 0 would be an existing, empty one.
bool Count(uint32_t kind, int* count) {
    auto it = g_counts.find(kind);
    if (it == g_counts.end()) return false;
    *count = it->second;
    return true;
}

bool Tiles(const void*, int pageGraphics, int* count, int* owner) {
    const TILE_LIST& l = pageGraphics ? g_pageList : g_bodyList;
    *count = l.count;
    *owner = l.owner;
    return true;
}

struct ObjKindTest : AppFixture {
    void SetUp() override {
        AppFixture::SetUp();
        const OBJ_COUNT_HOOKS hooks{Count, Tiles};
        App_SetObjCountHooks(&hooks);
        g_counts.clear();
        g_pageList = TILE_LIST{};
        g_bodyList = TILE_LIST{};
    }
    void TearDown() override {
        App_SetObjCountHooks(nullptr);
        AppFixture::TearDown();
    }
    // Its address is what counts: Tiles ignores the pointer, but a null one makes the check answer
    // 0.
    int doc = 0; // stands for a document
};

TEST_F(ObjKindTest, ManagerKindsAreFullAtTheirLimit) {
    struct Case {
        uint32_t kind;
        int count;
        int full;
    };
    // Full begins at the limit itself: 1999 questions leave room for one more, 2000 do not.
    const Case cases[] = {
        {OBJ_QST, 1999, 0},    {OBJ_QST, 2000, 1},      {OBJ_SCALE, 998, 0},
        {OBJ_SCALE, 999, 1},   {OBJ_TXSTY, 119, 0},     {OBJ_TXSTY, 120, 1},
        {OBJ_FIGURE, 9999, 0}, {OBJ_FIGURE, 10000, 1},  {OBJ_DOCS, 1000, 1},
        {OBJ_BANNER, 100, 1},  {OBJ_FORM_SEL, 1999, 0}, {OBJ_RESCALE, 1200, 1},
        {OBJ_QGROUP, 2000, 1}, {OBJ_FILL_SET, 99, 0},
    };
    for (const Case& c : cases) {
        g_counts[c.kind] = c.count;
        char text[80] = "";
        EXPECT_EQ(App_CheckObjLimit(nullptr, c.kind, nullptr, text), c.full) << c.kind;
        if (!c.full) {
            EXPECT_STREQ(text, "");
        }
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ObjKindTest, TheMessageNamesLimitAndKind) {
    g_counts[OBJ_QST] = 2000;
    Script s;
    s.Press(5001, pui::kIdOk);
    EXPECT_EQ(App_CheckObjLimit(&owner, OBJ_QST, nullptr, nullptr), 1);
    EXPECT_EQ(s.Last().text,
              "2000 questions are already defined.\r\n\nNo room to insert a new one.");
    EXPECT_EQ(s.Last().caption, "Insert");
    EXPECT_EQ(s.Last().icon, 0x30);
    g_counts[OBJ_FILL_SET] = 100;
    // With a buffer the bare sentence is returned and no box appears, so Shown stays at 1 below.
    // The box adds a full stop and the "No room" line.
    char text[80];
    EXPECT_EQ(App_CheckObjLimit(nullptr, OBJ_FILL_SET, nullptr, text), 1);
    EXPECT_STREQ(text, "100 graph color sets are already defined");
    EXPECT_EQ(s.Shown().size(), 1u);
}

// Questionnaire and report tiles read the same body list and differ in wording alone. The number
// in the message is the list's owner, not something taken from the document pointer.
TEST_F(ObjKindTest, TileListsAreFullAtThreeThousandAndNameTheDocument) {
    g_bodyList.count = 2999;
    g_bodyList.owner = 4;
    char text[80] = "";
    EXPECT_EQ(App_CheckObjLimit(nullptr, OBJ_QSTNR_TILE, &doc, text), 0);
    g_bodyList.count = 3000;
    EXPECT_EQ(App_CheckObjLimit(nullptr, OBJ_QSTNR_TILE, &doc, text), 1);
    EXPECT_STREQ(text, "3000 questions or in-line tiles are already defined in document 4");
    EXPECT_EQ(App_CheckObjLimit(nullptr, OBJ_RPT_TILE, &doc, text), 1);
    EXPECT_STREQ(text, "3000 figures or in-line tiles are already defined in document 4");
    // The page list is its own.
    EXPECT_EQ(App_CheckObjLimit(nullptr, OBJ_PAGE_TILE, &doc, text), 0);
    g_pageList.count = 3000;
    g_pageList.owner = 12;
    Script s;
    s.Press(5001, pui::kIdOk);
    EXPECT_EQ(App_CheckObjLimit(&owner, OBJ_PAGE_TILE, &doc, nullptr), 1);
    EXPECT_EQ(
        s.Last().text,
        "3000 page tiles are already defined in document 12.\r\n\nNo room to insert a new one.");
    // No document: never full.
    EXPECT_EQ(App_CheckObjLimit(nullptr, OBJ_QSTNR_TILE, nullptr, text), 0);
}

TEST_F(ObjKindTest, NoManagerNoLimitAndPendingErrors) {
    char text[80];
    EXPECT_EQ(App_CheckObjLimit(nullptr, OBJ_QST, nullptr, text), 0); // no manager yet
    EXPECT_TRUE(Errors().empty());
    // Unlike a kind whose manager is absent, this one reports an error, and that error is then
    // pending for the next call.
    EXPECT_EQ(App_CheckObjLimit(nullptr, OBJ_GRID, nullptr, text), 0);
    EXPECT_EQ(Errors(), (std::vector<std::pair<int, int>>{{0x021A, 0xD011}}));
    g_counts[OBJ_QST] = 5000;
    // 5000 is past the limit of 2000, but the pending error makes the call answer 0 and report
    // once more, hence two entries.
    EXPECT_EQ(App_CheckObjLimit(nullptr, OBJ_QST, nullptr, text), 0); // pending: no check
    EXPECT_EQ(Errors().back(), std::make_pair(0x021A, 0xD011));
    EXPECT_EQ(Errors().size(), 2u);
}

TEST(ObjTreeItemData, KindLowNumberHigh) {
    // The number fills the top 12 bits, so 4095 (0xFFF) is the largest that fits: 4095 << 20 is
    // 0xFFF00000, and the kind, 8, stays below it. Number 0 leaves the bare kind.
    constexpr uint32_t d = ObjTree_MakeItemData(OBJ_SCALE, 4095);
    static_assert(d == 0xFFF00008u);
    EXPECT_EQ(ObjTree_ItemKind(d), OBJ_SCALE);
    EXPECT_EQ(ObjTree_ItemNumber(d), 4095);
    EXPECT_EQ(ObjTree_MakeItemData(OBJ_QGROUP, 0), 0x400u);
}

} // namespace
