// Figure vocabulary: type names, problem texts, statistic narrowing and the
// sort statistic of question-group components.
#include "report/fig_vocab.h"

#include "report/qgroup.h"
#include "report/rpt_util.h"
#include "report/tally.h"
#include "tiles/tile_rcd.h"
#include "tiles/tile_ref.h"
#include "util/wins.h"

using namespace rptutil;

namespace {

enum : uint16_t {
    kSrcCopyForType = 0x6DD0,
    kSrcSortStat = 0x6DDB,
};

// Indexed by figure type number, so the order is fixed; Fig_TypeName repeats the upper bound of 10
// and must change with the table.
constexpr const char* kTypeNames[11] = {
    "Undefined", "Text",        "Table",          "Table + Bar", "Bar Graph",       "Line Graph",
    "Pie Chart", "Stacked Bar", "Compare Groups", "Data Table",  "Imported Graphic"};

// Bits of a statistics word that are error widths, kept as they are when
// nothing else is chosen.
constexpr uint32_t kErrBits = 0x3C000;

uint32_t Avail(ITEM_REF item, int rescale, const BIN_SORT* bins) {
    int noFreqs = 0, noNumeric = 0;
    return Tally_GetAvailStats(Tally_ProjectCache(), item, rescale, bins, &noFreqs, &noNumeric);
}

// The first entry whose bit is both chosen and available wins, so the order of the table is the
// sort priority.
struct SortStat {
    uint32_t bit;
    const char* name;
};
// The order in which a figure's statistics word is searched for a sort key.
constexpr SortStat kSortOrder[] = {
    {TS_MEAN, "Mean"},
    {TS_MEDIAN, "Median"},
    {TS_TOP_BOX, "Top Box"},
    {TS_BOTTOM_BOX, "Bottom Box"},
    {TS_SUM, "Sum"},
    {TS_MAX, "Maximum"},
    {TS_MIN, "Minimum"},
    {TS_STD_DEV, "Std Dev"},
    {TS_TWO_STD_DEV, "Std Dev"},
};

} // namespace

const char* Fig_TypeName(int type) {
    return type >= 0 && type <= 10 ? kTypeNames[type] : nullptr;
}

// The index is an offset from kFigProblemStrings, so the problem strings must keep consecutive
// numbers in index order.
int Fig_LoadProblemText(int index, char* buffer, int size) {
    return Wins_LoadString(nullptr, kFigProblemStrings + unsigned(index), buffer, size);
}

// Percents win over the mean, and the mean over the rest. When nothing chosen is allowed, the
// result falls back to percents, then the mean, then 0, so an empty choice can still come back
// with a statistic.
uint32_t Fig_KeepOneStat(uint32_t word, uint32_t allowed) {
    const uint32_t w = word & allowed;
    if (w) {
        if (w & FIG_SHOW_PERCENTS) return FIG_SHOW_PERCENTS;
        if (w & TS_MEAN) return TS_MEAN;
        const uint32_t rest = w & ~kErrBits;
        // Isolates the lowest set bit: a rest of 0x300 gives 0x100. With only error widths left, w
        // is returned whole and may hold several bits.
        return rest ? rest & (~rest + 1) : w;
    }
    if (allowed & FIG_SHOW_PERCENTS) return FIG_SHOW_PERCENTS;
    if (allowed & TS_MEAN) return TS_MEAN;
    return 0;
}

// Copies the item, then narrows the target's statistics to what the figure type can show. A null
// item or a type outside Text to Stacked Bar returns 0 and leaves the target untouched.
int FigItem_CopyForType(FIG_ITEM* target, const FIG_ITEM* source, int type) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCopyForType)) return TopErr(u);
    if (!target || !source || type < FIG_TYPE_TEXT || type > FIG_TYPE_STACKED_BAR) return 0;
    const uint32_t avail = Avail(source->item, source->rescale, &source->bins);
    if (FigItem_Copy(source, target)) return Leave(u, kSrcCopyForType);
    uint32_t& w = target->stat.stats;
    switch (type) {
    case FIG_TYPE_TEXT:
    case FIG_TYPE_TABLE_BAR:
        target->flags &= ~FIGITEM_GROUP_AS;
        w &= avail;
        break;
    case FIG_TYPE_TABLE:
        w &= avail;
        break;
    case FIG_TYPE_BAR: {
        // This mask lets the error widths through, while the one for line graphs leaves them out.
        uint32_t allowed = avail & 0x7FBF0;
        // Percents are dropped for question-group items, so the fallback in Fig_KeepOneStat cannot
        // bring them back.
        if (ItemRef_GroupNum(target->item)) allowed &= ~FIG_SHOW_PERCENTS;
        w = Fig_KeepOneStat(w, allowed);
        break;
    }
    case FIG_TYPE_LINE:
        w = Fig_KeepOneStat(w, avail & 0x3C3BF0);
        break;
    default: // Pie Chart, Stacked Bar
        w = FIG_SHOW_PERCENTS;
        target->flags &= ~FIGITEM_GROUP_AS;
        break;
    }
    // The low four bits of boxes go with the top box and the high four with the bottom box; a side
    // not chosen returns to 1. With neither chosen, 0x32 becomes 0x31 and then 0x11.
    if (!(w & TS_TOP_BOX)) target->stat.boxes = uint8_t((target->stat.boxes & 0xF0) | 0x01);
    if (!(w & TS_BOTTOM_BOX)) target->stat.boxes = uint8_t((target->stat.boxes & 0x0F) | 0x10);
    return Leave(u, kSrcCopyForType);
}

// Every output pointer may be null, and those given are cleared first. Finding no group returns
// false without raising an error; a group without a usable statistic still returns true, with
// stats 0 and the name "No sortable stat".
bool Fig_GetSortStat(const FIGURE* figure, const TILE_REF* tile, QGROUP** group,
                     const FIG_ITEM** item, const BANNER_ITEM** bannerItem, STAT_SEL* stat,
                     const char** name) {
    MORVELL_UTIL* u = U();
    if (group) *group = nullptr;
    if (item) *item = nullptr;
    if (bannerItem) *bannerItem = nullptr;
    if (stat) *stat = STAT_SEL{};
    if (name) *name = "";
    if (Refuse(u, kSrcSortStat)) return false;
    if (!figure) return Fail(u, kSrcSortStat, 0xD003), false;
    if (!tile) return Fail(u, kSrcSortStat, 0xD001), false;

    QGROUP_LIST* groups = QGroup_ProjectList();
    QGROUP* g = nullptr;
    ITEM_REF ref = 0;
    int rescale = 0;
    const BANNER* own = figure->ownBanner;
    // The figure's own banner is tried first, and only its first item counts.
    if (!figure->banner && Banner_Count(own) > 0 && BannerItem_Kind(&own->items[0]) == 4 &&
        ItemRef_GroupNum(own->items[0].part1)) {
        ref = own->items[0].part1;
        g = QGroup_Get(groups, ItemRef_GroupNum(ref));
        if (g) {
            // A rescale of 0 on the banner item means the figure item's rescale applies.
            rescale = own->items[0].rescale1 ? own->items[0].rescale1 : figure->item.rescale;
            if (bannerItem) *bannerItem = &own->items[0];
        }
    }
    if (!g && !figure->stubs && (figure->item.flags & FIGITEM_GROUP_AS) &&
        ItemRef_GroupNum(figure->item.item)) {
        QGROUP* c = QGroup_Get(groups, ItemRef_GroupNum(figure->item.item));
        // Groups of another kind leave g null, so the function ends with false.
        if (c && QGroup_Kind(c) == QG_KIND_SCALES) {
            g = c;
            ref = figure->item.item;
            rescale = figure->item.rescale;
            if (item) *item = &figure->item;
        }
    }
    if (!g) return false;
    if (group) *group = g;

    const uint32_t avail = Avail(ref, rescale, nullptr);
    uint32_t word = figure->item.stat.stats;
    if (figure->type == FIG_TYPE_TABLE_BAR && tile->figTblBar) word = tile->figTblBar->value88;
    const uint8_t boxes = figure->item.stat.boxes;

    STAT_SEL pick{};
    const char* picked = "No sortable stat";
    const bool meanOk = avail & TS_MEAN;
    if (figure->type == FIG_TYPE_PIE || figure->type == FIG_TYPE_STACKED_BAR) {
        if (meanOk) pick.stats = TS_MEAN, picked = "Mean";
    } else {
        for (const SortStat& s : kSortOrder) {
            if (!(word & avail & s.bit)) continue;
            // Two standard deviations sort by the same key as one.
            pick.stats = s.bit == TS_TWO_STD_DEV ? TS_STD_DEV : s.bit;
            picked = s.name;
            if (s.bit == TS_TOP_BOX) pick.boxes = uint8_t(boxes & 0x0F);
            if (s.bit == TS_BOTTOM_BOX) pick.boxes = uint8_t(boxes & 0xF0);
            break;
        }
        // The mean serves as the key even when the figure does not show it, provided it is
        // available.
        if (!pick.stats && meanOk) pick.stats = TS_MEAN, picked = "Mean";
    }
    if (stat) *stat = pick;
    if (name) *name = picked;
    return Leave(u, kSrcSortStat) == 0;
}

// Applies no mask for the figure type, only availability; without a figure the choice comes back
// unchanged.
uint32_t Fig_NarrowStatChoice(const FIGURE* fig, uint32_t choice) {
    if (!fig) return choice;
    return Fig_KeepOneStat(choice, Avail(fig->item.item, fig->item.rescale, &fig->item.bins));
}
