// Item tallies: the answer and statistic rows of one figure item in the
// current column of a figure calculation.
#include "report/tally_item.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "questionnaire/qst_store.h"
#include "questionnaire/qstlabel.h"
#include "questionnaire/scale.h"
#include "report/fig_tile.h"
#include "report/fig_vocab.h"
#include "report/qgroup.h"
#include "report/rescale.h"
#include "report/rptlbl.h"
#include "tiles/tile_ref.h"
#include "report/rpt_util.h"

using namespace rptutil;

namespace {

// Source numbers the entry points below hand to Refuse, Fail and Leave, so that an error names the
// function it arose in.
enum : uint16_t {
    kSrcBegin = 0x6DE0,
    kSrcNextRow = 0x6DE1,
    kSrcSkip = 0x6DE3,
    kSrcGoto = 0x6DE4,
    kSrcBreakdown = 0x6DE5,
};

// Statistic bits that make statistic rows: all but the frequency display.
constexpr uint32_t kStatRowBits = ~uint32_t(0x3C0000);

// Each round clears the lowest set bit, so the loop runs once a set bit: 0x29 takes three rounds.
int BitCount(uint32_t w) {
    int n = 0;
    for (; w; w &= w - 1)
        ++n;
    return n;
}

// Text longer than size - 1 is cut and still ends in a zero; a null text gives an empty string.
void CopyText(char* out, int size, const char* text) {
    std::snprintf(out, size_t(size), "%s", text ? text : "");
}

// A question's item text is its label line for report figures: its number
// as the calculation's figure tile numbers questions, then its report label.
// False when the item is no question of the store or there is no tile.
bool QstItemText(TALLY_ITEM* t, int q) {
    const FIG_CALC* c = t->calc;
    // q is 0 or out of range when the item is not a plain question; the caller then falls back on
    // the item reference's own text.
    if (!c || !c->tile || q < 1 || q > Qst_Count(Qst_ProjectStore())) return false;
    constexpr int kLabelMax = 230;
    Fmt_GetQstLabel(c->tile, nullptr, q, 0, Fig_GetQstNumStyle(c->tile), c->doc, t->itemText,
                    kLabelMax);
    return true;
}

// The block's base and the sum of its answer rows' counts.
int SumBlock(TALLY_ITEM* t) {
    // Run at the start of each block: it clears cumCount, so cumulative percents begin again with
    // every component. A missing row entry leaves all three sums at 0.
    const FIG_CALC* c = t->calc;
    const int totalBase = (t->flags & TI_TOTAL_BASE) != 0;
    t->base = 0;
    t->countTotal = 0;
    t->cumCount = 0;
    if (!t->rowEntry) return 0;
    t->base = Tally_GetStatNoBox(t->rowEntry, totalBase ? TS_TOTAL : TS_ANSWERED, c->part1Pos,
                                 c->part2Pos);
    // An empty base becomes 0, which fails the 0.05 test in Tally_NextItemRow, so the rows'
    // percents come out empty.
    if (t->base == kTallyItemEmpty) t->base = 0;
    for (int r = 1; r <= t->answerRows; ++r) {
        // With a total base the last answer row is the forms without an answer, which is no row of
        // the entry. With 5 rows in the entry answerRows is 6: rows 1 to 5 are read at their own
        // positions, row 6 at kTallyPosNoAnswer.
        const int pos = totalBase && r == t->answerRows ? kTallyPosNoAnswer : r;
        double count = 0, pct = 0;
        const int p =
            Tally_GetRowPct(t->rowEntry, pos, c->part1Pos, c->part2Pos, totalBase, &count, &pct);
        if (p) return p;
        t->countTotal += count;
    }
    return 0;
}

// Statistic rows follow the set bits from the lowest up, place counting from 1. For bits 0x15 and
// place 2 the first round drops 0x1, leaving 0x14, whose lowest bit 0x4 is the row's statistic.
// Gives -1 when place is past the last bit.
int NextStatRow(TALLY_ITEM* t, int place) {
    if (place <= 0) return -1;
    uint32_t w = t->item->stat.stats & kStatRowBits;
    for (int k = 1; w; ++k, w &= w - 1) {
        if (k < place) continue;
        // Two's complement: w and its negative share only the lowest set bit.
        t->stat = w & (~w + 1);
        t->statParams = t->item->stat.boxes;
        RptLbl_GetStatText(RptLbl_ProjectSet(), t->stat, int(t->statParams), t->rowText, 0,
                           t->tileLabels);
        return 0;
    }
    return -1;
}

// Releases the row entry unless it is the whole group's.
void DropRowEntry(TALLY_ITEM* t) {
    // In the whole-group block rowEntry is borrowed from groupEntry, which Tally_EndItem releases;
    // releasing it here too would give it back twice.
    if (t->rowEntry && t->rowEntry != t->groupEntry)
        Tally_ReleaseEntry(Tally_ProjectCache(), t->rowEntry);
    t->rowEntry = nullptr;
}

// The reference and rescale (the figure item's when the item has none) of
// group item n.
void ComponentRef(const TALLY_ITEM* t, int n, ITEM_REF* ref, int* rescale) {
    // n counts from 1 in the group's own order, not in the sorted one. An item that is not there
    // gives reference 0 and the figure item's rescale.
    const QGROUP_ITEM* gi = QGroup_GetItem(t->group, n);
    *ref = gi ? gi->item : 0;
    *rescale = gi && gi->rescale ? gi->rescale : t->item->rescale;
}

// Compares the bits, not the numbers, so the test holds even for a marker that would not equal
// itself as a float.
bool IsEmptyValue(float v) {
    uint32_t a, b;
    std::memcpy(&a, &v, 4);
    std::memcpy(&b, &kTallyItemEmpty, 4);
    return a == b;
}

} // namespace

int Tally_CmpStatAsc(const void* a, const void* b) {
    const auto* x = static_cast<const TALLY_STAT_PAIR*>(a);
    const auto* y = static_cast<const TALLY_STAT_PAIR*>(b);
    const bool ex = IsEmptyValue(x->value), ey = IsEmptyValue(y->value);
    // An empty value goes after any real one, and two empty ones tie.
    if (ex || ey) return int(ex) - int(ey);
    return x->value < y->value ? -1 : x->value > y->value ? 1 : 0;
}

// Not the ascending comparison with its arguments swapped: that would bring the empty values to
// the front, and they belong last in both directions.
int Tally_CmpStatDesc(const void* a, const void* b) {
    const auto* x = static_cast<const TALLY_STAT_PAIR*>(a);
    const auto* y = static_cast<const TALLY_STAT_PAIR*>(b);
    const bool ex = IsEmptyValue(x->value), ey = IsEmptyValue(y->value);
    if (ex || ey) return int(ex) - int(ey);
    return x->value > y->value ? -1 : x->value < y->value ? 1 : 0;
}

// The sort is stable, so components with equal statistics stay in the group's order.
void Tally_SortStatPairs(TALLY_STAT_PAIR* pairs, int n, int ascending) {
    if (pairs && n > 1)
        std::stable_sort(
            pairs, pairs + n, [ascending](const TALLY_STAT_PAIR& a, const TALLY_STAT_PAIR& b) {
                return (ascending ? Tally_CmpStatAsc(&a, &b) : Tally_CmpStatDesc(&a, &b)) < 0;
            });
}

// Takes the whole group's entry for the current column and, when the figure sorts by a statistic,
// works out the order of the components. Needs t->group and the final bins, as both go into the
// keys. On an early return groupEntry stays in t for Tally_EndItem to release.
int Tally_BeginBreakdown(TALLY_ITEM* t) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcBreakdown)) return TopErr(u);
    if (!t || !t->item || !t->calc || !t->group) return Fail(u, kSrcBreakdown, 0xD003);
    FIG_ITEM* fi = t->item;
    FIG_CALC* c = t->calc;
    const int doc = FigCalc_DocNumber(c->doc);
    TALLY_KEY key{};
    if (int p = Tally_MakeItemKey(&key, fi->item, fi->rescale, &fi->bins, &c->colKey,
                                  FigCalc_ItemSelect(c), doc))
        return p;
    if (int p = Tally_GetEntry(Tally_ProjectCache(), &key, doc, &t->groupEntry)) return p;

    // Either bit asks for sorting: 0x200 alone sorts ascending, any other setting of the two
    // descending. With no sort, componentOrder stays null and the blocks run in the group's order.
    const uint32_t sortBits = fi->flags & 0x600;
    const int n = t->group->itemCount;
    STAT_SEL stat{};
    TILE_REF none{};
    if (!sortBits || n <= 0 || !c->fig ||
        !Fig_GetSortStat(c->fig, c->tile ? c->tile : &none, nullptr, nullptr, nullptr, &stat,
                         nullptr) ||
        !stat.stats)
        return Leave(u, kSrcBreakdown);
    std::vector<TALLY_STAT_PAIR> pairs(static_cast<size_t>(n));
    TALLY_CACHE* cache = Tally_ProjectCache();
    for (int i = 1; i <= n; ++i) {
        ITEM_REF ref = 0;
        int m = 0;
        ComponentRef(t, i, &ref, &m);
        TALLY_KEY k{};
        TALLY_ENTRY* e = nullptr;
        // Unlike the group's entry above, this key takes nothing from the column key, so the order
        // does not come from the current column's figures.
        int p = Tally_MakeFullKey(&k, ref, m, &fi->bins, 0, 0, nullptr, 0, 0, nullptr, 0,
                                  FigCalc_ItemSelect(c), doc);
        if (!p) p = Tally_GetEntry(cache, &k, doc, &e);
        if (p) return p;
        pairs[size_t(i - 1)] = {Tally_GetStat(e, stat.stats, stat.boxes, 1, 1), int16_t(i), 0};
        // The statistic is already copied into pairs, so one component entry at most is held at a
        // time.
        Tally_ReleaseEntry(cache, e);
    }
    Tally_SortStatPairs(pairs.data(), n, sortBits == 0x200);
    // The order holds item numbers from 1: statistics 2.5, 4.0 and 3.1 sorted descending give 2,
    // 3, 1. If there is no memory for it, the blocks fall back on the group's order.
    t->componentOrder = AllocBlk<uint16_t>(u, 2L * n);
    if (t->componentOrder)
        for (int i = 0; i < n; ++i)
            t->componentOrder[i] = uint16_t(pairs[size_t(i)].index);
    return Leave(u, kSrcBreakdown);
}

// A rescale decides alone; the scale is looked at only without one.
int Tally_RunsBestFirst(const RESCALE* rescale, const SCALE_RCD* scale) {
    if (rescale) return (rescale->flags & 0x40000) ? 1 : 0;
    if (!scale) return 0;
    const int k = Scale_Kind(scale);
    if (k == SC_CHECKBOX && scale->boxes) {
        const uint32_t f = scale->boxes->flags;
        // Bits 1 and 2 read as a number from 0 to 3. Flags 0xA give order 1 with bit 8 set, so the
        // result is 1; flags 0xE give order 3, so it is 0.
        const uint32_t order = (f >> 1) & 3;
        return (order == 1 || order == 2) && (f & 8) ? 1 : 0;
    }
    return k == SC_RATING && (scale->rankFlags & 1) ? 1 : 0;
}

// Tally_BeginItem sets rescale and scale from the group's first item and Tally_NextItemRow leaves
// them alone, so the first item answers for all components.
int Tally_IsItemBestFirst(const TALLY_ITEM* t) {
    if (!t || !t->item || !(t->flags & TI_BREAKDOWN)) return 0;
    if (!(t->item->stat.stats & (TS_MEAN | TS_MEDIAN))) return 0;
    return Tally_RunsBestFirst(t->rescale, t->scale);
}

// Settles the item's bins, fetches its entries and counts its rows; Tally_NextItemRow then gives
// the rows one by one and Tally_EndItem releases what is held. A nonzero result is a problem
// number or an error, and entries taken before it stay in t, so Tally_EndItem is still needed.
int Tally_BeginItem(TALLY_ITEM* t, int figType, FIG_ITEM* fi, FIG_CALC* calc, uint8_t* labels,
                    uint32_t callerWord, int reportFreqProblems) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcBegin)) return TopErr(u);
    if (!t) return Fail(u, kSrcBegin, 0xD003);
    // Clears without releasing: a t already in use must go through Tally_EndItem first, or its
    // entries stay held.
    std::memset(t, 0, sizeof *t);
    t->mu.m_pUtil = u;
    if (!fi || !calc) return Fail(u, kSrcBegin, 0xD001);
    t->percent = t->cumPercent = kTallyItemEmpty;
    t->figType = figType;
    t->tileLabels = labels;
    t->callerWord = callerWord;
    // The bins are changed below, so the work is done on a copy and the caller's figure item stays
    // as it was. t->item then points into t itself, so a byte copy of t would still point at the
    // old one.
    t->work = *fi;
    fi = &t->work;
    t->item = fi;
    t->calc = calc;

    ITEM_REF r = 0;
    int m = 0;
    // A copy, since group columns put a row rescale in it that must not reach the calculation's
    // other items.
    TALLY_KEY colKey = calc->colKey;
    const int doc = FigCalc_DocNumber(calc->doc);
    QGROUP_LIST* groups = QGroup_ProjectList();
    if (calc->mode == FIGCALC_GROUP_COLUMNS) {
        // One column per group item: the column's item is the row item,
        // read through its group item's rescale.
        QGROUP* cg = calc->group;
        if (!cg || QGroup_Kind(cg) != QG_KIND_SCALES || !QGroup_IsItemBased(cg)) return 81;
        r = calc->colItem;
        const int col = calc->part1Col;
        // colOrder turns a column into a group item number; without an order, or for a column
        // outside the group, the column number is used as it is.
        const int gi =
            calc->colOrder && col >= 1 && col <= cg->itemCount ? calc->colOrder[col - 1] : col;
        const QGROUP_ITEM* item = QGroup_GetItem(cg, gi);
        m = item ? item->rescale : 0;
        fi->bins = BIN_SORT{0, 0, 1};
        // m now carries the group item's rescale, so the figure item's own one travels in the
        // column key.
        colKey.rowRescale = fi->rescale;
        TALLY_KEY whole = colKey;
        whole.row = ITEM_REF(ITEM_REF_QGROUP | calc->groupNum);
        if (int p = Tally_GetEntry(Tally_ProjectCache(), &whole, doc, &t->groupEntry)) return p;
    } else {
        if (!fi->item) return TP_NO_QUESTION;
        const int gn = ItemRef_GroupNum(fi->item);
        QGROUP* g = gn ? QGroup_Get(groups, gn) : nullptr;
        if (g && QGroup_Kind(g) == QG_KIND_SCALES && (fi->flags & FIGITEM_GROUP_AS)) {
            if (int p = QGroup_GetValueKind(g)) return p;
            if (g->itemCount < 1 || !QGroup_IsItemBased(g)) return 81;
            t->group = g;
            t->componentCount = g->itemCount;
            // With 0x80 alone of these bits the whole group follows as one more component: a group
            // of 4 items gives 5 blocks.
            if ((fi->flags & FIGITEM_GROUP_AS) == 0x80) ++t->componentCount;
            if (fi->bins.sort != 0 && fi->bins.sort != -1) fi->bins.sort = -1;
            fi->bins.binFlags = 1;
            fi->bins.bin = 0;
            // Item 1 stands in while the row counts are worked out; the first Tally_NextItemRow
            // opens the block of whichever component the sorted order puts first.
            ComponentRef(t, 1, &r, &m);
            t->flags |= TI_BREAKDOWN;
            t->component = 1;
            t->componentItem = 1;
            QGroup_GetItemLegend(g, 1, t->legend, nullptr);
        } else {
            r = fi->item;
        }
    }
    if (fi->flags & (1u << 1)) t->flags |= TI_TOTAL_BASE;
    const int rg = ItemRef_GroupNum(r);
    QGROUP* g = rg ? QGroup_Get(groups, rg) : nullptr;
    if (rg) {
        if (!g) return TP_NO_QUESTION;
        if (int p = QGroup_GetValueKind(g)) return p;
    }
    // The group item's own rescale wins; the figure item's serves only where there is none.
    if (!m) m = fi->rescale;
    t->rescale = m ? Rescale_Get(Rescale_ProjectList(), m) : nullptr;
    bool unbinnedText = false;
    if (t->rescale || g) {
        // Answers with values or a fixed order keep that order: sorting is dropped and only bit 0
        // of the bin flags is kept.
        if ((t->rescale && Rescale_ValueKind(t->rescale) > 0) ||
            (!t->rescale && !QGroup_HasUnorderedItems(g))) {
            fi->bins.sort = 0;
            fi->bins.binFlags &= 1;
        }
    } else {
        QST_STORE* s = Qst_ProjectStore();
        const int q = ItemRef_QstNum(r);
        t->scale = q >= 1 && q <= Qst_Count(s) ? Qst_GetScale(s, q) : nullptr;
        if (!t->scale) return 38;
        const int k = Scale_Kind(t->scale);
        const uint32_t box = t->scale->boxes ? t->scale->boxes->flags : 0;
        if (k == SC_WRITTEN || k == SC_NUMBERS || k == SC_DATETIME ||
            (k == SC_CHECKBOX && (box & 0x10)))
            t->flags |= TI_CAN_OTHER;
        if (k == SC_RATING || k == SC_RANK || (k == SC_CHECKBOX && (box & 0x6))) {
            fi->bins.sort = 0;
            fi->bins.binFlags &= 1;
        }
        // Open answers with no bin width have no answer rows to list. Unless the caller asks for
        // the problem number, the item goes on with its statistic rows alone, and no base is
        // summed.
        unbinnedText = (fi->bins.binFlags & 1) && fi->bins.bin == 0 &&
                       (k == SC_WRITTEN || k == SC_NUMBERS || k == SC_DATETIME);
        if (!unbinnedText && !(k == SC_CHECKBOX && (box & 0x10))) fi->bins.binFlags &= ~1u;
    }
    if (fi->bins.sort == -1) t->flags |= TI_SORT_NONE;
    if (unbinnedText) {
        t->flags &= ~TI_SORT_NONE;
        if (reportFreqProblems)
            return Scale_Kind(t->scale) == SC_WRITTEN && (t->scale->flags & 0x180) == 0x180 ? 84
                                                                                            : 51;
    }

    // Has to wait until here, because the component keys include the bins, which the steps above
    // may still change.
    if (t->flags & TI_BREAKDOWN)
        if (int p = Tally_BeginBreakdown(t)) return p;
    TALLY_KEY key{};
    if (int p = Tally_MakeItemKey(&key, r, m, &fi->bins, &colKey, FigCalc_ItemSelect(calc), doc))
        return p;
    if (int p = Tally_GetEntry(Tally_ProjectCache(), &key, doc, &t->rowEntry)) return p;
    // No entry and no problem: the cache's error is on the stack.
    if (!t->rowEntry) return Pending(u) ? Leave(u, kSrcBegin) : Fail(u, kSrcBegin, 0xD011);
    if (!unbinnedText) {
        if (!(t->rowEntry->flags & TALLY_ROW_OTHER)) t->flags &= ~TI_CAN_OTHER;
        if ((fi->stat.stats & TS_FREQ_DISPLAY) && Tally_CheckFreqs(t->rowEntry) == 0) {
            // Answer rows need both the frequency display and frequencies that pass the check;
            // otherwise only statistic rows remain. A total base adds a row for the forms without
            // an answer.
            t->answerRows = t->rowEntry->rows + ((t->flags & TI_TOTAL_BASE) ? 1 : 0);
            if (t->answerRows == 1) t->flags |= TI_LAST_ANSWER;
        }
        t->flags |= TI_FIRST_ROW;
        if (int p = SumBlock(t)) return p;
    }
    // The text comes from fi->item, not r, so a breakdown shows the group's text until its first
    // block is opened.
    if (fi->flags & FIGITEM_OWN_LABEL)
        CopyText(t->itemText, kTallyItemText + 1, fi->label);
    else if (!QstItemText(t, ItemRef_QstNum(fi->item)))
        CopyText(t->itemText, kTallyItemText + 1, ItemRef_GetText(&fi->item));
    t->statRows = BitCount(fi->stat.stats & kStatRowBits);
    t->totalRows = t->answerRows + t->statRows;
    // Every block has the row count found for the first one: 5 answer rows and 2 statistics make
    // 7, and 5 components make 35 rows. Tally_NextItemRow finds block and row by dividing by that
    // count.
    if (t->flags & TI_BREAKDOWN) t->totalRows *= t->componentCount;
    return Leave(u, kSrcBegin);
}

// Moves to the next row and fills t with it: 0 for a row, -1 after the last. With skip the item
// text and answer labels are not made, but the running sums are still kept.
int Tally_NextItemRow(TALLY_ITEM* t, int legendPrefix, int skip) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNextRow)) return TopErr(u);
    if (!t || !t->item || !t->calc) return Fail(u, kSrcNextRow, 0xD003);
    if (t->row >= t->totalRows) return -1;
    ++t->row;
    const int f = t->answerRows + t->statRows;
    // The row's place in its block, from 1. With 7 rows a block, row 9 has place 2, and row 8
    // opened block 2.
    const int g = (t->row - 1) % f + 1;
    if ((t->flags & TI_BREAKDOWN) && g == 1) {
        // A new block: the next component, or the whole group last.
        const int c = (t->row - 1) / f + 1;
        t->component = int16_t(c);
        // For a moment these two bits mark the first and last component. An answer or statistic
        // row sets them anew below; they last only when the entry has a problem and the row ends
        // early.
        t->flags = uint16_t(t->flags & ~(TI_FIRST_ROW | TI_LAST_ANSWER));
        if (c == 1) t->flags |= TI_FIRST_ROW;
        if (c == t->componentCount) t->flags |= TI_LAST_ANSWER;
        const char* text = nullptr;
        if (c == t->componentCount && (t->item->flags & FIGITEM_GROUP_AS) == 0x80) {
            // The component's own entry must go before the group's takes its place, or it would
            // never be released.
            DropRowEntry(t);
            t->rowEntry = t->groupEntry;
            text = ItemRef_GetText(&t->item->item);
            CopyText(t->legend, 3, "wg");
            t->componentItem = 255;
        } else {
            const int n = t->componentOrder ? t->componentOrder[c - 1] : c;
            ITEM_REF ref = 0;
            int m = 0;
            ComponentRef(t, n, &ref, &m);
            const int doc = FigCalc_DocNumber(t->calc->doc);
            TALLY_KEY key{};
            TALLY_ENTRY* e = nullptr;
            // The new entry is taken before the old one is dropped, so a failure here leaves t
            // with an entry it still holds.
            if (Tally_MakeItemKey(&key, ref, m, &t->item->bins, &t->calc->colKey,
                                  FigCalc_ItemSelect(t->calc), doc) ||
                Tally_GetEntry(Tally_ProjectCache(), &key, doc, &e))
                return Pending(u) ? Leave(u, kSrcNextRow) : 0;
            DropRowEntry(t);
            t->rowEntry = e;
            t->componentItem = int16_t(n);
            text = ItemRef_GetText(&ref);
            QGroup_GetItemLegend(t->group, n, t->legend, nullptr);
        }
        if (!skip) CopyText(t->itemText, kTallyItemText + 1, text);
        // Starts the sums again for the new block's entry.
        if (SumBlock(t)) return Pending(u) ? Leave(u, kSrcNextRow) : 0;
    }
    t->flags = uint16_t(t->flags & ~(TI_LAST_ROW | TI_LAST_IN_BLOCK));
    if (t->row == t->totalRows) t->flags |= TI_LAST_ROW;
    if (g == f) t->flags |= TI_LAST_IN_BLOCK;
    if (g > t->answerRows) {
        t->flags = uint16_t(t->flags & ~(TI_LAST_ANSWER | TI_FIRST_ROW));
        t->position = 0;
        t->legend[0] = 0;
        return NextStatRow(t, g - t->answerRows);
    }
    TALLY_ENTRY* e = t->rowEntry;
    if (!e) return Fail(u, kSrcNextRow, 0xD011);
    // The row still counts, but position, count and percents stay as they were.
    if (e->problem) return 0;
    t->flags = uint16_t(t->flags & ~(TI_LAST_ANSWER | TI_FIRST_ROW));
    if (g == 1) t->flags |= TI_FIRST_ROW;
    if (g == t->answerRows) t->flags |= TI_LAST_ANSWER;
    const bool totalBase = t->flags & TI_TOTAL_BASE;
    const bool na = e->flags & TALLY_ROW_NA;
    // The special rows come last, in the order Other, not applicable, no answer. With 7 rows in
    // the entry, both flags and a total base, place 6 is Other (6 + 1 is 7), 7 is kTallyPosNa and
    // 8 is kTallyPosNoAnswer.
    uint32_t pos = uint32_t(g);
    if (totalBase && g == t->answerRows)
        pos = kTallyPosNoAnswer;
    else if (na && g == e->rows)
        pos = kTallyPosNa;
    else if ((e->flags & TALLY_ROW_OTHER) && g + (na ? 1 : 0) == e->rows)
        pos = kTallyPosOther;
    double count = 0, pct = 0;
    if (Tally_GetRowPct(e, int(pos), t->calc->part1Pos, t->calc->part2Pos, totalBase, &count, &pct))
        return 0;
    t->position = pos;
    t->stat = 0;
    t->count = count;
    // The cumulative count is right only when each row of the block is taken in turn, so rows
    // cannot be jumped over.
    t->cumCount += count;
    t->percent = t->base > 0.05 ? count * 100 / t->base : kTallyItemEmpty;
    // Divides by the sum of the rows, not the base, since forms with several answers can count
    // more than once. Counts 60, 50 and 30 on a base of 100 give percents 60, 50 and 30, but
    // cumulative ones of about 43, 79 and 100.
    t->cumPercent = t->countTotal > 0.05 ? t->cumCount * 100 / t->countTotal : kTallyItemEmpty;
    if (!skip) {
        Tally_GetOutputLegend(e, int(pos), t->legend, 1);
        const char* label =
            Tally_GetOutputLabel(e, int(pos), 1, FigCalc_DocNumber(t->calc->doc), t->tileLabels);
        if (legendPrefix && t->legend[0])
            std::snprintf(t->rowText, sizeof t->rowText, "%s - %s", t->legend, label ? label : "");
        else
            CopyText(t->rowText, int(sizeof t->rowText), label);
    }
    return Leave(u, kSrcNextRow);
}

// Steps through the rows instead of setting the row number, since blocks and cumulative counts
// build up row by row. n must leave at least one row of the item; running out on the way gives -1.
int Tally_SkipItemRows(TALLY_ITEM* t, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSkip)) return TopErr(u);
    if (!t) return Fail(u, kSrcSkip, 0xD003);
    if (n < 0 || (n > 0 && n >= t->totalRows)) return Fail(u, kSrcSkip, 0xD011);
    for (int k = 1; k <= n; ++k)
        if (int r = Tally_NextItemRow(t, 0, k < n)) return r;
    return 0;
}

// Counts from the row t stands at: on an item just begun n is the row number, so 5 skips four rows
// and reads the fifth.
int Tally_GotoItemRow(TALLY_ITEM* t, int n, int legendPrefix) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcGoto)) return TopErr(u);
    if (!t) return Fail(u, kSrcGoto, 0xD003);
    if (n <= 0) return Fail(u, kSrcGoto, 0xD011);
    if (int r = Tally_SkipItemRows(t, n - 1)) return r;
    return Tally_NextItemRow(t, legendPrefix, 0);
}

void Tally_EndItem(TALLY_ITEM* t) {
    if (!t) return;
    TALLY_CACHE* cache = Tally_ProjectCache();
    // Comes before groupEntry is released, as DropRowEntry compares the two to tell a borrowed
    // entry.
    DropRowEntry(t);
    if (t->groupEntry) Tally_ReleaseEntry(cache, t->groupEntry);
    if (t->componentOrder) t->componentOrder = FreeBlk(U(), t->componentOrder);
    // With all pointers null again, a second call finds nothing to release.
    std::memset(t, 0, sizeof *t);
}
