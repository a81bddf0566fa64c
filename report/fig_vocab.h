// What the report model shares about figures: the type names, the frequency
// display bits of a figure item's statistics word, the texts of the figure
// problem codes, narrowing a statistics word to what an item can show, and
// the statistic by which a figure's question-group components are sorted.
//
// Problem codes are signed 16-bit, 0 none; codes 32 to 89 have texts (code
// 59 has none). Operations report failures as (0x6Dxx, code).
#pragma once

#include <cstdint>

#include "report/figure.h"

struct QGROUP;
struct TILE_REF;

enum : int {
    FIG_TYPE_UNDEFINED = 0,
    FIG_TYPE_TEXT = 1,
    FIG_TYPE_TABLE = 2,
    FIG_TYPE_TABLE_BAR = 3,
    FIG_TYPE_BAR = 4,
    FIG_TYPE_LINE = 5,
    FIG_TYPE_PIE = 6,
    FIG_TYPE_STACKED_BAR = 7,
    FIG_TYPE_CMP_GROUPS = 8,
    FIG_TYPE_DATA_TABLE = 9,
    FIG_TYPE_GRAPHIC = 10,
};

// Frequency display bits of a statistics word (the other bits are the
// statistics of the tally engine).
enum : uint32_t {
    FIG_SHOW_PERCENTS = 0x40000,
    FIG_SHOW_COUNTS = 0x80000,
    FIG_SHOW_CUM_PERCENTS = 0x100000,
    FIG_SHOW_CUM_COUNTS = 0x200000,
    // What the statistics page writes into an empty word: counts and mean.
    FIG_STATS_DEFAULT = 0x80020,
};

// Figure item flag bits 7-8: how a question group is shown.
constexpr uint32_t FIGITEM_GROUP_AS = 3u << 7;

constexpr int kFigProblemFirst = 32;
constexpr int kFigProblemLast = 89;
constexpr unsigned kFigProblemStrings = 24257;

// The name of type 0 to 10 ("Undefined", "Text", ... "Imported Graphic"),
// null outside.
const char* Fig_TypeName(int type);
inline const char* Fig_GetTypeName(int type) {
    return Fig_TypeName(type);
}

// Loads the text of problem code index + 32 into the buffer (at most size
// bytes with the terminating zero); the length loaded. An empty or missing
// text gives 0 and "[NG]".
int Fig_LoadProblemText(int index, char* buffer, int size);

// Reduces a statistics word to one statistic that allowed permits: percents
// first, then the mean, then the lowest other bit; a word of only error
// bits (0x3C000) stays. Nothing left: percents or the mean when allowed
// has them, else 0.
uint32_t Fig_KeepOneStat(uint32_t word, uint32_t allowed);
inline uint32_t Fig_PickStatChoice(uint32_t word, uint32_t allowed) {
    return Fig_KeepOneStat(word, allowed);
}

// Copies source into target (as FigItem_Copy: target's old contents are not
// freed) and fits the copy's statistics to a figure of type 1 to 7; other
// types and null items do nothing.
int FigItem_CopyForType(FIG_ITEM* target, const FIG_ITEM* source, int type);

// Whether the figure shows the components of a question group by which its
// rows can be sorted: the group, the figure item or own-banner item that
// names it, the statistic (bit and box counts) and its name. Any out may be
// null. tile is the figure's tile (its Table + Bar part gives the word of
// a Table + Bar figure).
bool Fig_GetSortStat(const FIGURE* figure, const TILE_REF* tile, QGROUP** group,
                     const FIG_ITEM** item, const BANNER_ITEM** bannerItem, STAT_SEL* stat,
                     const char** name);

inline bool Fig_GetGroupSortInfo(const FIGURE* figure, const TILE_REF* tile, QGROUP** group,
                                 const FIG_ITEM** item, const BANNER_ITEM** bannerItem,
                                 STAT_SEL* stat, const char** name) {
    return Fig_GetSortStat(figure, tile, group, item, bannerItem, stat, name);
}

// The figure's statistic choice narrowed to what its own item and rescale
// make available (the tile engine's Table + Bar choice word).
uint32_t Fig_NarrowStatChoice(const FIGURE* fig, uint32_t choice);
