// The figure vocabulary: type names, problem texts, keeping one statistic,
// copying items across figure types and the sort statistic of groups.
#include <cstring>
#include <string>

#include "app/ui_system.h"
#include "report/fig_vocab.h"
#include "report/qgroup.h"
#include "tally_fixture.h"
#include "tiles/tile_rcd.h"
#include "tiles/tile_ref.h"
#include "util/wins.h"

namespace {

ITEM_REF GroupRef(int n) {
    return ITEM_REF(ITEM_REF_QGROUP | n);
}

// A kind-1 group over the rating question twice; its number.
int AddRatingGroup() {
    MORVELL_UTIL* u = MORVELL_UTIL::Registered();
    QGROUP g;
    QGroup_Init(&g);
    g.options = QG_KIND_SCALES;
    g.name = projutil::DupStr(u, "Ratings");
    g.itemCount = 2;
    g.items = projutil::AllocBlk<QGROUP_ITEM>(u, long(sizeof(QGROUP_ITEM) * 2));
    for (int k = 0; k < 2; ++k) {
        QGroupItem_Init(&g.items[k]);
        g.items[k].item = 1;
    }
    return QGroup_Insert(QGroup_ProjectList(), &g, 0, 1);
}

FIG_ITEM Item(ITEM_REF ref, uint32_t stats, uint32_t flags = 0, uint8_t boxes = 0x33) {
    FIG_ITEM i{};
    i.flags = flags;
    i.item = ref;
    i.stat.stats = stats;
    i.stat.boxes = boxes;
    return i;
}

} // namespace

TEST(FigVocab, TypeNames) {
    EXPECT_STREQ(Fig_TypeName(0), "Undefined");
    EXPECT_STREQ(Fig_TypeName(3), "Table + Bar");
    EXPECT_STREQ(Fig_TypeName(10), "Imported Graphic");
    EXPECT_EQ(Fig_TypeName(-1), nullptr);
    EXPECT_EQ(Fig_TypeName(11), nullptr);
    for (int t = 0; t <= 10; ++t)
        EXPECT_LE(std::strlen(Fig_TypeName(t)), 16u);
}

TEST(FigVocab, KeepOneStat) {
    struct Case {
        uint32_t word, allowed, want;
    } cases[] = {
        {0x860, 0xFFFFFFFF, 0x20},       // the mean before the others
        {0xC000, 0xFFFFFFFF, 0xC000},    // only error widths stay
        {0, 0x40020, 0x40000},           // nothing chosen: percents
        {0, 0x20, 0x20},                 // nothing chosen: the mean
        {0, 0x800, 0},                   // nothing chosen, no fallback
        {0xC0860, 0xFFFFFFFF, 0x40000},  // percents first
        {0x4900, 0xFFFFFFFF, 0x100},     // lowest bit outside the error widths
        {0x860, 0x800, 0x800},           // narrowed by what is allowed
        {0x200, 0x40000, 0x40000},       // nothing allowed of the word
    };
    for (const Case& c : cases)
        EXPECT_EQ(Fig_KeepOneStat(c.word, c.allowed), c.want)
            << std::hex << c.word << " " << c.allowed;
}

TEST_F(TallyTest, ProblemTexts) {
    const WINS_SYSTEM* before = Wins_GetSystem();
    const WINS_SYSTEM saved = before ? *before : WINS_SYSTEM{};
    App_InstallWinsSystem();
    char buf[120];
    EXPECT_EQ(Fig_LoadProblemText(0, buf, sizeof buf), 27);
    EXPECT_STREQ(buf, "Form selection rule problem");
    EXPECT_GT(Fig_LoadProblemText(42 - 32, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "Figure is empty, has no answers");
    EXPECT_GT(Fig_LoadProblemText(89 - 32, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "Question group uses an item whose group has an error");
    EXPECT_EQ(Fig_LoadProblemText(59 - 32, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "[NG]");
    // Cut to the buffer.
    char small[5];
    EXPECT_EQ(Fig_LoadProblemText(0, small, sizeof small), 4);
    EXPECT_STREQ(small, "Form");
    Wins_SetSystem(before ? &saved : nullptr);
}

TEST_F(TallyTest, CopyItemForType) {
    const uint32_t rating = Tally_GetAvailStats(Cache(), 1, 0, nullptr, nullptr, nullptr);
    ASSERT_TRUE(rating & TS_MEAN);
    const FIG_ITEM src = Item(1, 0xC0000 | TS_MEAN | TS_MEDIAN | TS_TOP_BOX, 3u << 7, 0x33);
    struct Case {
        int type;
        uint32_t stats;
        bool groupAs;
        uint8_t boxes;
    } cases[] = {
        {1, src.stat.stats & rating, false, 0x13},
        {2, src.stat.stats & rating, true, 0x13},
        {3, src.stat.stats & rating, false, 0x13},
        {4, 0x40000, true, 0x11},
        {5, 0x40000, true, 0x11},
        {6, 0x40000, false, 0x11},
        {7, 0x40000, false, 0x11},
    };
    for (const Case& c : cases) {
        FIG_ITEM dst{};
        EXPECT_EQ(FigItem_CopyForType(&dst, &src, c.type), 0);
        EXPECT_EQ(dst.stat.stats, c.stats) << c.type;
        EXPECT_EQ((dst.flags & FIGITEM_GROUP_AS) != 0, c.groupAs) << c.type;
        EXPECT_EQ(dst.stat.boxes & 0xFF, c.boxes) << c.type;
        EXPECT_EQ(dst.item, 1);
    }
    // A bar graph of a group never shows percents; a line graph keeps the
    // mean; other types and null items leave the target alone.
    const int g = AddRatingGroup();
    const FIG_ITEM gsrc = Item(GroupRef(g), 0x40000 | TS_MEAN);
    FIG_ITEM dst{};
    EXPECT_EQ(FigItem_CopyForType(&dst, &gsrc, 4), 0);
    const uint32_t gAvail = Tally_GetAvailStats(Cache(), GroupRef(g), 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(dst.stat.stats, (gAvail & TS_MEAN) ? TS_MEAN : 0u);
    FIG_ITEM untouched = Item(7, 0x20);
    EXPECT_EQ(FigItem_CopyForType(&untouched, &src, 8), 0);
    EXPECT_EQ(FigItem_CopyForType(&untouched, nullptr, 2), 0);
    EXPECT_EQ(untouched.item, 7);
    EXPECT_EQ(projutil::TopErr(&mu), 0);
}

TEST_F(TallyTest, SortStatOfGroupComponents) {
    const int g = AddRatingGroup();
    const uint32_t avail = Tally_GetAvailStats(Cache(), GroupRef(g), 0, nullptr, nullptr, nullptr);
    ASSERT_TRUE(avail & TS_MEAN);
    FIGURE fig;
    ASSERT_EQ(Fig_Init(&fig), 0);
    fig.type = FIG_TYPE_TABLE;
    fig.item = Item(GroupRef(g), TS_SUM | TS_MEDIAN | TS_BOTTOM_BOX, FIGITEM_GROUP_AS, 0x32);
    TILE_REF tile{};
    QGROUP* group = nullptr;
    const FIG_ITEM* item = nullptr;
    STAT_SEL stat{};
    const char* name = nullptr;
    // The first of the order that both the word and the group allow.
    ASSERT_TRUE(Fig_GetSortStat(&fig, &tile, &group, &item, nullptr, &stat, &name));
    EXPECT_EQ(group, QGroup_Get(QGroup_ProjectList(), g));
    EXPECT_EQ(item, &fig.item);
    const uint32_t want = (avail & TS_MEDIAN) ? TS_MEDIAN
                          : (avail & TS_BOTTOM_BOX) ? TS_BOTTOM_BOX
                                                    : TS_SUM;
    EXPECT_EQ(stat.stats, want);
    // Bottom boxes keep their count in bits 4-7.
    fig.item.stat.stats = TS_BOTTOM_BOX;
    ASSERT_TRUE(Fig_GetSortStat(&fig, &tile, nullptr, nullptr, nullptr, &stat, &name));
    if (avail & TS_BOTTOM_BOX) {
        EXPECT_EQ(stat.stats, TS_BOTTOM_BOX);
        EXPECT_EQ(stat.boxes, 0x30);
        EXPECT_STREQ(name, "Bottom Box");
    }
    // Two deviations sort as one; nothing sortable falls back to the mean.
    fig.item.stat.stats = TS_TWO_STD_DEV;
    ASSERT_TRUE(Fig_GetSortStat(&fig, &tile, nullptr, nullptr, nullptr, &stat, &name));
    EXPECT_EQ(stat.stats, (avail & TS_TWO_STD_DEV) ? TS_STD_DEV : TS_MEAN);
    fig.item.stat.stats = 0x40000;
    ASSERT_TRUE(Fig_GetSortStat(&fig, &tile, nullptr, nullptr, nullptr, &stat, &name));
    EXPECT_EQ(stat.stats, TS_MEAN);
    EXPECT_STREQ(name, "Mean");
    // Pie charts sort by the mean whatever the word holds.
    fig.type = FIG_TYPE_PIE;
    fig.item.stat.stats = TS_MEDIAN;
    ASSERT_TRUE(Fig_GetSortStat(&fig, &tile, nullptr, nullptr, nullptr, &stat, &name));
    EXPECT_EQ(stat.stats, TS_MEAN);
    // A Table + Bar figure takes its word from the tile's part.
    TILE_FIG_TBLBAR part{};
    part.value88 = TS_MAX;
    tile.figTblBar = &part;
    fig.type = FIG_TYPE_TABLE_BAR;
    ASSERT_TRUE(Fig_GetSortStat(&fig, &tile, nullptr, nullptr, nullptr, &stat, &name));
    EXPECT_EQ(stat.stats, (avail & TS_MAX) ? TS_MAX : TS_MEAN);
    tile.figTblBar = nullptr;
    // Without the group-as bits, or for a question, there is no group.
    fig.item.flags = 0;
    EXPECT_FALSE(Fig_GetSortStat(&fig, &tile, &group, nullptr, nullptr, &stat, &name));
    EXPECT_EQ(group, nullptr);
    EXPECT_EQ(stat.stats, 0u);
    EXPECT_STREQ(name, "");
    // An own banner starting with the group used as crosstab names it.
    BANNER* own = nullptr;
    ASSERT_EQ(Banner_Resize(&own, 1), 0);
    own->flags = 1;
    fig.ownBanner = own;
    fig.ownBanner->items[0].flags = (fig.ownBanner->items[0].flags & ~BNI_KIND) | 4;
    fig.ownBanner->items[0].part1 = GroupRef(g);
    const BANNER_ITEM* bi = nullptr;
    fig.type = FIG_TYPE_TABLE;
    fig.item.stat.stats = TS_MEAN;
    ASSERT_TRUE(Fig_GetSortStat(&fig, &tile, &group, &item, &bi, &stat, &name));
    EXPECT_EQ(bi, &fig.ownBanner->items[0]);
    EXPECT_EQ(item, nullptr);
    EXPECT_EQ(stat.stats, TS_MEAN);
    EXPECT_EQ(projutil::TopErr(&mu), 0);
    // Null arguments.
    EXPECT_FALSE(Fig_GetSortStat(nullptr, &tile, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(projutil::TopErr(&mu), 0xD003);
    ClearErrors();
    EXPECT_FALSE(Fig_GetSortStat(&fig, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(projutil::TopErr(&mu), 0xD001);
    ClearErrors();
    Fig_FreeContents(&fig);
}
