/*
 * Walks the steps of a figure calculation and gives the nested heading labels of each. A column
 * step is one call of Tally_NextFigColumn, whose position sits in the FIG_CALC passed in. A row
 * step comes from NextRow, which opens the tally of one item after another and closes it when its
 * rows run out. Both fill the same present, spans and remaining fields, so the level search and
 * label text serve either mode. FigIter_Begin makes a full counting pass and rewinds before the
 * caller steps. FigIter_End must follow, since a row walk can stop with an item's tally still
 * open.
 */
#include "report_render/fig_iter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "report/fig_tile.h"
#include "report/fig_vocab.h"
#include "report/figure.h"
#include "report/itemref.h"
#include "report/qgroup.h"
#include "report/rptlbl.h"
#include "report_render/rr_util.h"
#include "tiles/tile_ref.h"

using namespace rrutil;

namespace {

constexpr uint16_t kSrcRewind = 0x6D67;
constexpr uint16_t kSrcNext = 0x6D68;
constexpr uint16_t kSrcNextLevel = 0x6D69;
constexpr uint16_t kSrcLevelText = 0x6D6A;
constexpr uint16_t kSrcBegin = 0x6D6B;
constexpr uint16_t kSrcEnd = 0x6D6C;
constexpr uint16_t kSrcSeek = 0x6D6D;

constexpr uint32_t kFreqBits = FIG_SHOW_PERCENTS | FIG_SHOW_COUNTS | FIG_SHOW_CUM_PERCENTS;

bool Rows(const FIG_ITER* it) {
    return it->flags & FIGITER_ROWS;
}

// Brings the calculation's heading state into the fields that NextRow fills for rows. It has to
// run after each move or reset of the calculation, or the labels would be matched against the
// spans of the column before.
void CopyHeads(FIG_ITER* it) {
    const FIG_CALC* c = it->calc;
    it->present = c->headPresent;
    for (int k = 0; k < kFigIterLevels; ++k) {
        it->spans[k] = c->headSpans[k];
        it->remaining[k] = c->headRemaining[k];
    }
}

// Works with no item open too. Dropping totalNext matters when a walk is rewound between an item's
// last answer row and its total row: the next step would otherwise be a total with no item opened.
void CloseItem(FIG_ITER* it) {
    if (it->tallyOpen) Tally_EndItem(&it->tally);
    it->tallyOpen = false;
    it->totalNext = false;
}

// n counts from 1. A figure without stubs has just its own item, as number 1; the null past the
// end is what ends the row walk.
FIG_ITEM* ItemAt(FIG_ITER* it, int n) {
    FIGURE* f = it->fig;
    if (f->stubs) return n >= 1 && n <= f->stubs->count ? &f->stubs->items[n - 1] : nullptr;
    return n == 1 ? &f->item : nullptr;
}

// Gives an empty string rather than null, so the result can go straight to a %s. The item's own
// label needs both its flag and a text; otherwise the item reference names it.
const char* ItemLabel(const FIG_ITEM* item) {
    if (!item) return "";
    if ((item->flags & FIGITEM_OWN_LABEL) && item->label) return item->label;
    const char* t = ItemRef_GetText(&item->item);
    return t ? t : "";
}

// Row-mode step: the next row of the current item, its total row, or the
// first row of the next item with rows.
int NextRow(FIG_ITER* it) {
    // Each turn either returns or closes a finished item and goes round to open the next one, so
    // an item without rows is passed over without a step.
    for (;;) {
        if (it->totalNext) {
            it->totalNext = false;
            it->flags = uint16_t((it->flags & ~(FIGITER_FREQ | FIGITER_NEW_ITEM)) | FIGITER_TOTAL);
            it->present = 1;
            it->spans[0] = it->remaining[0] = 1;
            // The total row shows no level 1 label, but it lies within the item's span, so the
            // item's remaining count goes down here as well.
            --it->remaining[1];
            it->count = it->tally.base;
            it->percent = it->tally.base > 0.05 ? 100.0 : kTallyItemEmpty;
            it->cumPercent = kTallyItemEmpty;
            it->base = it->tally.base;
            it->stat = 0;
            return 0;
        }
        bool first = false;
        if (!it->tallyOpen) {
            FIG_ITEM* item = ItemAt(it, it->itemIndex + 1);
            if (!item) return -1;
            ++it->itemIndex;
            it->item = item;
            uint8_t* notes = it->tile ? Fig_GetNoteCodes(it->tile) : nullptr;
            int r = Tally_BeginItem(&it->tally, it->fig->type, item, it->calc, notes, 0, 1);
            // Set before the result is looked at, so that CloseItem ends the tally even when its
            // begin failed.
            it->tallyOpen = true;
            if (r) {
                CloseItem(it);
                return r;
            }
            const uint32_t s = item->stat.stats;
            it->rowKinds =
                uint8_t(((s & FIG_SHOW_PERCENTS) ? 1 : 0) | ((s & FIG_SHOW_COUNTS) ? 2 : 0) |
                        ((s & FIG_SHOW_CUM_PERCENTS) ? 4 : 0));
            it->rowKindCount =
                int16_t((it->rowKinds & 1) + ((it->rowKinds >> 1) & 1) + ((it->rowKinds >> 2) & 1));
            const TALLY_ITEM& t = it->tally;
            const int perBlock = t.answerRows + t.statRows;
            const int blocks = perBlock ? t.totalRows / perBlock : 0;
            // Each block with answer rows gets one total row on top of the tally's own rows. With
            // 4 answer rows and 2 statistic rows a block and 12 rows in all, there are 2 blocks
            // and 14 steps.
            it->itemRows = int16_t(t.totalRows + (t.answerRows > 0 ? blocks : 0));
            if (it->flags & FIGITER_GROUP_STATS) it->itemRows = int16_t(std::max(1, blocks));
            first = true;
        }
        if (it->flags & FIGITER_ITEMS) {
            // The item's one step leaves its tally open for the caller to read; the following call
            // arrives here with first false, closes it and goes on to the next item.
            if (!first) {
                CloseItem(it);
                continue;
            }
            it->flags = uint16_t((it->flags & ~(FIGITER_TOTAL | FIGITER_FREQ)) | FIGITER_NEW_ITEM);
            it->present = 2;
            it->spans[1] = it->remaining[1] = 1;
            it->count = it->base = it->tally.base;
            it->percent = it->tally.base > 0.05 ? 100.0 : kTallyItemEmpty;
            it->cumPercent = kTallyItemEmpty;
            it->stat = 0;
            return 0;
        }
        if (it->flags & FIGITER_GROUP_STATS) {
            // One step per component of the breakdown, with the first
            // statistic of its block; the tally skips the block's others.
            TALLY_ITEM& t = it->tally;
            const int perBlock = t.answerRows + t.statRows;
            // Stops when no whole block is left. With 3 rows a block and 9 in all, a block
            // starting at row 7 is the last, as 7 + 3 is beyond 9.
            if (perBlock < 1 || (!first && t.row + perBlock > t.totalRows)) {
                CloseItem(it);
                continue;
            }
            const int r = first ? Tally_NextItemRow(&t, 0, 0) : Tally_SkipRows(&t, perBlock);
            if (r == -1) {
                CloseItem(it);
                continue;
            }
            if (r) return r;
            it->flags = uint16_t((it->flags & ~(FIGITER_TOTAL | FIGITER_FREQ | FIGITER_NEW_ITEM)) |
                                 (first ? FIGITER_NEW_ITEM : 0));
            it->present = 3;
            it->spans[0] = it->remaining[0] = 1;
            if (first)
                it->spans[1] = it->remaining[1] = int16_t(std::max<int>(1, t.componentCount));
            else
                --it->remaining[1];
            it->count = t.count;
            it->percent = t.percent;
            it->cumPercent = t.cumPercent;
            it->base = t.base;
            it->stat = t.stat;
            return 0;
        }
        const int r = Tally_NextItemRow(&it->tally, 0, 0);
        if (r == -1) {
            CloseItem(it);
            continue;
        }
        if (r) return r;
        const TALLY_ITEM& t = it->tally;
        it->flags = uint16_t(it->flags & ~(FIGITER_TOTAL | FIGITER_FREQ | FIGITER_NEW_ITEM));
        if (first) it->flags |= FIGITER_NEW_ITEM;
        it->present = 3;
        it->spans[0] = it->remaining[0] = 1;
        if (first) {
            it->spans[1] = it->remaining[1] = it->itemRows;
        } else {
            --it->remaining[1];
        }
        it->count = t.count;
        it->percent = t.percent;
        it->cumPercent = t.cumPercent;
        it->base = t.base;
        it->stat = t.stat;
        if (!t.stat) {
            if (it->item->stat.stats & (FIG_SHOW_COUNTS | FIG_SHOW_PERCENTS))
                it->flags |= FIGITER_FREQ;
            const int perBlock = t.answerRows + t.statRows;
            // The row's place within its block, from 1. With 4 answer rows and 2 statistic rows,
            // rows 4 and 10 both give 4, so a total follows each of them before the block's
            // statistics.
            const int g = perBlock ? (t.row - 1) % perBlock + 1 : 0;
            if (t.answerRows > 0 && g == t.answerRows) it->totalNext = true;
        }
        return 0;
    }
}

} // namespace

int FigIter_Begin(FIG_ITER* it, FIGURE* fig, TILE_REF* tile, PRINTPAINT* painter, FIG_CALC* calc,
                  int mode) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcBegin)) return TopErr(u);
    if (!it) return Fail(u, kSrcBegin, 0xD003);
    // Cleared ahead of the other argument checks, so FigIter_End finds no open tally when one of
    // them fails.
    std::memset(static_cast<void*>(it), 0, sizeof *it);
    if (!fig || !calc || !tile) return Fail(u, kSrcBegin, 0xD001);
    if (!(tile->kindWord & TILE_REF_VALID)) return Fail(u, kSrcBegin, 0xD005);
    it->mu = u;
    it->fig = fig;
    it->tile = tile;
    it->painter = painter;
    it->calc = calc;
    it->countDec = int16_t(Fig_GetOptBits17(tile));
    it->pctDec = int16_t(Fig_GetOptBits6(tile));
    it->statDec = int16_t(Fig_GetOptBits9(tile));
    if (calc->mode != FIGCALC_ONE_COLUMN) it->flags |= FIGITER_XTAB;
    if (Pending(u)) return Leave(u, kSrcBegin);
    if (mode & 1) {
        it->flags |= FIGITER_ROWS;
        if (mode & 2) it->flags |= FIGITER_ITEMS;
        it->itemCount = int16_t(fig->stubs ? fig->stubs->count : 1);
        if (fig->type == FIG_TYPE_TABLE && Fig_HasGroupStatRows(fig) &&
            !(fig->item.stat.stats & TS_FREQ_DISPLAY))
            it->flags |= FIGITER_GROUP_STATS;
    } else {
        if (int r = Tally_ResetFigCalc(calc)) return r;
        CopyHeads(it);
        it->lastStep = int16_t(calc->colCount);
    }
    // The number of rows is not known before they are walked, so 9999 merely bounds the counting
    // pass; the real count replaces it below. Columns keep the calculation's colCount.
    it->lastStep = Rows(it) ? int16_t(9999) : it->lastStep;
    int r = 0, steps = 0;
    // This pass gathers everPresent, the levels seen at any step, which a caller needs before it
    // lays out the first one. FigIter_Rewind leaves that field alone.
    while ((r = FigIter_Next(it)) == 0) {
        it->everPresent |= it->present;
        ++steps;
    }
    // The pass normally ends with -1, which is no problem; a positive result is a tallying
    // problem.
    if (r > 0) return r;
    if (Pending(u)) return Leave(u, kSrcBegin);
    if (Rows(it)) it->lastStep = int16_t(steps);
    return FigIter_Rewind(it);
}

// Goes back to before the first step, so FigIter_Next must be called before any step's values are
// read. Column mode resets the FIG_CALC itself, which disturbs any other walk over the same
// calculation.
int FigIter_Rewind(FIG_ITER* it) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRewind)) return TopErr(u);
    if (!it || !it->calc) return Fail(u, kSrcRewind, 0xD003);
    it->step = 0;
    if (Rows(it)) {
        CloseItem(it);
        it->itemIndex = 0;
        it->item = nullptr;
        it->present = 0;
        std::memset(it->spans, 0, sizeof it->spans);
        std::memset(it->remaining, 0, sizeof it->remaining);
        return 0;
    }
    if (int r = Tally_ResetFigCalc(it->calc)) return r;
    CopyHeads(it);
    return Leave(u, kSrcRewind);
}

// Steps run forward only, so an earlier step costs a rewind: from step 5, seeking 3 rewinds and
// steps three times. Seeking the current step does nothing, and a number past the end returns -1.
int FigIter_Seek(FIG_ITER* it, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSeek)) return TopErr(u);
    if (!it) return Fail(u, kSrcSeek, 0xD003);
    if (n < it->step)
        if (int r = FigIter_Rewind(it)) return r;
    while (it->step < n)
        if (int r = FigIter_Next(it)) return r;
    return 0;
}

int FigIter_Next(FIG_ITER* it) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNext)) return TopErr(u);
    if (!it || !it->calc) return Fail(u, kSrcNext, 0xD003);
    if (it->step >= it->lastStep) return -1;
    int r = 0;
    if (Rows(it)) {
        r = NextRow(it);
    } else {
        r = Tally_NextFigColumn(it->calc);
        if (r == 0) CopyHeads(it);
    }
    // A step that failed or found the end is not counted, so step stays the number of the last one
    // delivered.
    if (r == 0) ++it->step;
    if (Pending(u)) return Leave(u, kSrcNext);
    return r;
}

// Ends just an open item tally; the figure, tile and calculation remain the caller's.
void FigIter_End(FIG_ITER* it) {
    if (!it) return Report(U(), kSrcEnd, 0xD003);
    CloseItem(it);
}

// The search leaves out from itself. With levels 0 and 1 present and any set, going backwards from
// 8 gives 1, then 0, then -1. A refused call also gives -1, so it looks like the end of the
// levels.
int FigIter_NextLevel(const FIG_ITER* it, int from, int any, int backwards) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNextLevel)) return -1;
    if (!it) return Fail(u, kSrcNextLevel, 0xD003), -1;
    for (int k = backwards ? from - 1 : from + 1; k >= 0 && k < kFigIterLevels;
         k += backwards ? -1 : 1) {
        if (!(it->present & (1u << k))) continue;
        if (any || it->remaining[k] == it->spans[k]) return k;
    }
    return -1;
}

const char* FigIter_LevelText(FIG_ITER* it, int level, int withValues) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcLevelText)) return nullptr;
    if (!it || !it->calc) return Fail(u, kSrcLevelText, 0xD003), nullptr;
    if (level < 0 || level >= kFigIterLevels || !(it->present & (1u << level))) return nullptr;
    char* out = it->text;
    // Emptied first, because a component whose text is not found writes nothing; the caller then
    // gets an empty string, not null. The buffer is shared by all levels, so a label must be used
    // or copied before the next call.
    out[0] = 0;
    RPT_LABEL_SET* labels = RptLbl_ProjectSet();
    if (!Rows(it)) {
        std::snprintf(out, kFigIterText + 1, "%s", it->calc->headTexts[level]);
        if (withValues && level == 0 &&
            (Fig_GetShowCounts(it->tile) || Fig_GetShowPcts(it->tile))) {
            char joined[40] = "";
            Tally_FmtCellPctCount(it->calc, it->pctDec, nullptr, it->countDec, nullptr, joined, 0);
            const size_t n = std::strlen(out);
            std::snprintf(out + n, size_t(kFigIterText + 1) - n, " %s", joined);
        }
    } else if (level == 0) {
        if (it->flags & FIGITER_TOTAL) {
            RptLbl_GetText(labels, 6, out, 1, nullptr);
        } else if (it->flags & FIGITER_GROUP_STATS) {
            if (it->tally.componentItem == 255)
                RptLbl_GetText(labels, 8, out, 1, nullptr);
            else if (const char* t = QGroup_GetItemText(it->tally.group, it->tally.componentItem))
                std::snprintf(out, kFigIterText + 1, "%s", t);
        } else {
            std::snprintf(out, kFigIterText + 1, "%s", it->tally.rowText);
        }
    } else if (level == 1) {
        // "Frequencies:" heads the answer rows of a crosstab; an item that
        // shows none (a score's statistics) is named by its own label.
        if ((it->flags & FIGITER_XTAB) && it->tally.answerRows > 0) {
            RptLbl_GetText(labels, 9, out, 1, nullptr);
        } else if (it->flags & FIGITER_GROUP_STATS) {
            std::snprintf(out, kFigIterText + 1, "%s\r\n%s", ItemRef_GetText(&it->item->item),
                          ItemLabel(it->item));
        } else {
            std::snprintf(out, kFigIterText + 1, "%s", ItemLabel(it->item));
        }
    }
    if (Pending(u)) return Leave(u, kSrcLevelText), nullptr;
    return out;
}
