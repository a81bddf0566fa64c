// Figure calculations: a report figure walked column by column, over the
// items of its banner, the items of a question group used as crosstab, or
// one whole column.
#include "report/fig_calc.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "project/doclist.h"
#include "project/project.h"
#include "appstate/intl.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "report/fig_tile.h"
#include "report/fig_vocab.h"
#include "report/figure.h"
#include "report/qgroup.h"
#include "report/rescale.h"
#include "report/rptlbl.h"
#include "report/rpt_util.h"
#include "report/tally_item.h"

using namespace rptutil;

namespace {

// Source numbers passed to Refuse, Leave and Fail along with an error, one for each entry point.
// Helpers without a number of their own, such as NewCalc, take the caller's or leave the error to
// the caller.
enum : uint16_t {
    kSrcInitFig = 0x6D41,
    kSrcNext = 0x6D42,
    kSrcFindHead = 0x6D43,
    kSrcNewFig = 0x6D44,
    kSrcFree = 0x6D45,
    kSrcHeads = 0x6D46,
    kSrcSortSelect = 0x6D47,
    kSrcStep = 0x6D48,
    kSrcInitBanner = 0x6D49,
    kSrcSetupItem = 0x6D4A,
    kSrcReset = 0x6D4B,
    kSrcNewBanner = 0x6D4C,
    kSrcCellValue = 0x6D4D,
    kSrcSeek = 0x6D4E,
    kSrcSortColumns = 0x6DDD,
};

// Flags a rewind clears (bits 0 to 9).
constexpr uint16_t kStepFlags = 0x3FF;

// curItem counts from 1 and is 0 after a rewind, so this is of use only once a walk or the set-up
// has chosen an item.
BANNER_ITEM* CurItem(const FIG_CALC* c) {
    return Banner_GetItem(c->banner, c->curItem);
}

// Cells count from 1, row after row, so bit 0 of the first byte stays unused: cell 9 is bit 1 of
// byte 1. No bitmap at all means that every cell shows.
bool IsHidden(const FIG_CALC* c, int cell) {
    return c->hidden && ((c->hidden[cell >> 3] >> (cell & 7)) & 1);
}

void FreeHidden(FIG_CALC* c) {
    if (c->hidden) c->hidden = FreeBlk(U(), c->hidden);
}

// headCount is not lowered here; Tally_SetColumnHeads starts it again from 0 at each new item and
// counts what it finds present.
void ClearSlot(FIG_CALC* c, int s) {
    c->headTexts[s][0] = 0;
    c->headPresent = uint8_t(c->headPresent & ~(1u << s));
}

// Puts a text into slot s; present and counted.
void PutSlot(FIG_CALC* c, int s, const char* text) {
    // Callers also pass the slot's own buffer, just to mark it present. Printing a buffer onto
    // itself is undefined, so the copy is left out then.
    if (text != c->headTexts[s])
        std::snprintf(c->headTexts[s], sizeof c->headTexts[s], "%s", text ? text : "");
    c->headPresent = uint8_t(c->headPresent | (1u << s));
    ++c->headCount;
}

// Both values start equal and only headRemaining counts down as columns pass. Tally_FindHeadSlot
// relies on this: equal values mean that the head begins at the current column.
void SetSpan(FIG_CALC* c, int s, int span) {
    c->headSpans[s] = int16_t(span);
    c->headRemaining[s] = int16_t(span);
}

// The columns of banner items from to to.
int RunColumns(const FIG_CALC* c, int from, int to) {
    // With itemCols 3, 2 and 5 for items 2 to 4, the run from 2 to 4 is 10 columns wide. Items
    // outside 1 to kFigCalcMaxItems add nothing.
    int n = 0;
    for (int i = from; i <= to && i <= kFigCalcMaxItems; ++i)
        if (i >= 1) n += c->itemCols[i - 1];
    return n;
}

// A part's position for column (or row) k of size: the no-answer column
// last, before it Other, and n/a before Other, as the tally entry numbers
// them.
uint16_t PartPosition(int k, int size, bool noAnswer, bool other, bool na) {
    // With size 6 and all three flags set, k 6 gives 0xFFFF, k 5 gives 0xFFFD, k 4 gives 0xFFFE,
    // and 1 to 3 stay as they are.
    if (noAnswer && k == size) return 0xFFFF;
    const int last = size - (noAnswer ? 1 : 0);
    if (na && k == last) return 0xFFFD;
    if (other && k == last - (na ? 1 : 0)) return 0xFFFE;
    return uint16_t(k);
}

// The current column key's entry, pinned (release it).
int ColumnEntry(FIG_CALC* c, TALLY_ENTRY** e) {
    *e = nullptr;
    return Tally_GetEntry(Tally_ProjectCache(), &c->colKey, FigCalc_DocNumber(c->doc), e);
}

void Release(TALLY_ENTRY* e) {
    if (e) Tally_ReleaseEntry(Tally_ProjectCache(), e);
}

// Null unless labels were asked for and there is a tile; the result goes as it is into the label
// calls of the walk.
uint8_t* TileLabels(TILE_REF* tile, int asked) {
    return asked && tile ? Fig_GetNoteCodes(tile) : nullptr;
}

// Whether a crosstab part's choices are unordered, or a problem code (< 0
// negated).
int PartUnordered(ITEM_REF ref, int rescaleNumber, RESCALE** rescale, SCALE_RCD** scale) {
    *rescale = rescaleNumber ? Rescale_Get(Rescale_ProjectList(), rescaleNumber) : nullptr;
    *scale = nullptr;
    // A group part never sets scale, which stays null. Without a rescale the group itself says
    // whether its items are unordered; with one, the rescale must also fit the group's scale.
    if (const int gn = ItemRef_GroupNum(ref)) {
        QGROUP* g = QGroup_Get(QGroup_ProjectList(), gn);
        if (!*rescale) return QGroup_HasUnorderedItems(g) ? 1 : 0;
        if ((*rescale)->flags & 1) return -TP_RESCALE_CHECK;
        if (Rescale_FitsScale(*rescale, QGroup_GetScale(g)) != 1) return -TP_GROUP_RESCALE;
        return Rescale_ValueKind(*rescale) == 0 ? 1 : 0;
    }
    const int q = ItemRef_QstNum(ref);
    if (*rescale) {
        if ((*rescale)->flags & 1) return -TP_RESCALE_CHECK;
        if (int p = Rescale_CheckQuestion(*rescale, q)) return -p;
        return Rescale_ValueKind(*rescale) == 0 ? 1 : 0;
    }
    QST_STORE* s = Qst_ProjectStore();
    *scale = q >= 1 && q <= Qst_Count(s) ? Qst_GetScale(s, q) : nullptr;
    // No scale to judge by: the question number is out of range or the question has none. Problem
    // 38 goes back negated like the others, as 0 and 1 are the two proper answers.
    if (!*scale) return -38;
    const int k = Scale_Kind(*scale);
    const uint32_t box = (*scale)->boxes ? (*scale)->boxes->flags : 0;
    // Ratings and rankings have an order of their own. Check boxes count as ordered only when a
    // bit of 0x6 is set in their box flags; everything else is unordered.
    if (k == SC_RATING || k == SC_RANK || (k == SC_CHECKBOX && (box & 0x6))) return 0;
    return 1;
}

// 84 for a written part of long unique answers without rescale, else 46.
int NoPositions(const SCALE_RCD* scale, const RESCALE* rescale) {
    return !rescale && scale && Scale_Kind(scale) == SC_WRITTEN && (scale->flags & 0x180) == 0x180
               ? 84
               : 46;
}

// Mode 2, step 3: the column item and slot 0 of the current column.
void GroupColumnItem(FIG_CALC* c) {
    const BANNER_ITEM* it = Banner_GetItem(c->banner, c->curItem);
    // The column for the group as a whole is the last one: with 5 items and BANNER_WHOLE_GROUP
    // colCount is 6, and part1Col 6 comes here.
    if ((c->banner->flags & BANNER_WHOLE_GROUP) && c->part1Col == c->colCount) {
        c->colItem = it ? it->part1 : 0;
        std::snprintf(c->headTexts[0], sizeof c->headTexts[0], "%s",
                      ItemRef_GetText(&c->colItem) ? ItemRef_GetText(&c->colItem) : "");
        c->flags |= FIGCALC_WHOLE_GROUP;
        return;
    }
    const int n = c->group ? c->group->itemCount : 0;
    // colOrder turns a column into an item number: when it starts with 3, column 1 shows item 3.
    // While it is null, as during the sort itself, column and item number are the same.
    const int g = c->colOrder && c->part1Col >= 1 && c->part1Col <= n ? c->colOrder[c->part1Col - 1]
                                                                      : c->part1Col;
    const QGROUP_ITEM* gi = QGroup_GetItem(c->group, g);
    c->colItem = gi ? gi->item : 0;
    const char* text = gi ? QGroup_GetItemText(c->group, g) : nullptr;
    std::snprintf(c->headTexts[0], sizeof c->headTexts[0], "%s", text ? text : "");
}

int NextGroupColumn(FIG_CALC* c) {
    MORVELL_UTIL* u = U();
    c->flags = uint16_t(c->flags & ~FIGCALC_WHOLE_GROUP);
    // The end of the walk is -1, which cannot be taken for a problem code, since those are
    // positive.
    if (c->curCol >= c->colCount) return -1;
    ++c->curCol;
    const bool first = c->curCol == 1;
    if (first) {
        c->part1Size = c->visibleInRow = c->colCount;
        c->curItem = 1;
        c->part2Size = c->visibleRows = c->part2Row = c->part1Col = 1;
        c->part1Pos = c->part2Pos = 0;
        FreeHidden(c);
        // The key is built once, on the first column, and carries only the select of banner item
        // 1. The later columns keep it and differ by colItem.
        Tally_ClearKey(&c->colKey);
        const BANNER_ITEM* b1 = Banner_GetItem(c->banner, 1);
        const int doc = FigCalc_DocNumber(c->doc);
        Tally_MakeXtabKey(&c->colKey, 0, 0, nullptr, 0, 0, nullptr, b1 ? b1->formSel : 0, doc);
        c->colKey.selC = Tally_RptOnStepWord(doc);
        if (c->flags & FIGCALC_RPTON) c->colKey.options |= 1;
    } else {
        ++c->part1Col;
    }
    GroupColumnItem(c);
    SetSpan(c, 0, 1);
    if (first) {
        c->headCount = 0;
        c->headPresent = 0;
        PutSlot(c, 0, c->headTexts[0]);
        if (c->group && c->group->name && c->group->name[0]) {
            PutSlot(c, 1, c->group->name);
            SetSpan(c, 1, c->colCount);
        }
        const char* sel =
            Banner_GetFilterLabel(c->banner, 1, nullptr, nullptr, 0, c->tileLabels, nullptr);
        if (sel && sel[0]) {
            PutSlot(c, 4, sel);
            SetSpan(c, 4, c->colCount);
        }
    } else {
        // Slots 1 and 4 got a span of colCount on the first column and now only count down: over 6
        // columns the rest goes from 6 to 1.
        for (int s : {1, 4})
            if (c->headRemaining[s] > 0) --c->headRemaining[s];
    }
    QGroup_GetItemLegend(c->group, c->part1Col, c->legend, nullptr);
    return Pending(u) ? Leave(u, kSrcNext) : 0;
}

} // namespace

// Documents have no number of their own here, so the list is searched from 1 until it gives no
// more. A null document, no project and a document not in the list all answer 0.
int FigCalc_DocNumber(const DOCUMENT* d) {
    if (!d || !Proj_Get()) return 0;
    const auto* docs = static_cast<const DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
    for (int n = 1; docs && Proj_GetDoc(docs, n); ++n)
        if (Proj_GetDoc(docs, n) == d) return n;
    return 0;
}

// ---- Creation and set-up ----

namespace {

// The record is 4-byte packed: the banner goes through a local holder.
void FreeBanner(FIG_CALC* c) {
    BANNER* b = c->banner;
    Banner_Free(&b);
    c->banner = nullptr;
}

int NewCalc(FIG_CALC** out, uint16_t src) {
    MORVELL_UTIL* u = U();
    *out = AllocBlk<FIG_CALC>(u, sizeof(FIG_CALC));
    if (!*out) return Leave(u, src);
    // The zeroes are needed: the set-up that follows begins with ClearCalc, which frees hidden,
    // colOrder and banner if they are not null.
    std::memset(static_cast<void*>(*out), 0, sizeof(FIG_CALC));
    return 0;
}

// Clears the record but for the banner copy, which the set-up replaces.
void ClearCalc(FIG_CALC* c) {
    // Expects a record that is zeroed or was set up before, since the pointers in it are freed.
    // What the calculation owns is released first, because the wipe would lose the pointers.
    MORVELL_UTIL* u = U();
    FreeHidden(c);
    if (c->colOrder) c->colOrder = FreeBlk(u, c->colOrder);
    FreeBanner(c);
    std::memset(static_cast<void*>(c), 0, sizeof *c);
    // The wipe took the utility pointer as well, so it is put back last.
    c->mu.m_pUtil = u;
}

} // namespace

int Tally_NewFigCalc(FIG_CALC** out, FIGURE* fig, DOCUMENT* doc, TILE_REF* tile, int tileLabels) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNewFig)) return TopErr(u);
    if (!out) return Fail(u, kSrcNewFig, 0xD002);
    *out = nullptr;
    if (!fig || !doc) return Fail(u, kSrcNewFig, 0xD001);
    if (int rc = NewCalc(out, kSrcNewFig)) return rc;
    // The record stays in out even when the set-up answers with a problem code or an error, so the
    // caller frees it with Tally_FreeFigCalc in every case where out is not null.
    const int p = Tally_InitFigCalc(*out, fig, doc, tile, tileLabels);
    if (Pending(u)) return Leave(u, kSrcNewFig);
    return p;
}

int Tally_NewBannerCalc(FIG_CALC** out, FIGURE* fig, BANNER* banner, DOCUMENT* doc, TILE_REF* tile,
                        int tileLabels, int reportOn) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNewBanner)) return TopErr(u);
    if (!out) return Fail(u, kSrcNewBanner, 0xD002);
    *out = nullptr;
    if (int rc = NewCalc(out, kSrcNewBanner)) return rc;
    // As in Tally_NewFigCalc, a problem from the set-up does not free the record; it remains the
    // caller's.
    const int p = Tally_InitBannerCalc(*out, fig, banner, doc, tile, tileLabels, reportOn);
    if (Pending(u)) return Leave(u, kSrcNewBanner);
    return p;
}

int Tally_InitFigCalc(FIG_CALC* c, FIGURE* fig, DOCUMENT* doc, TILE_REF* tile, int tileLabels) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcInitFig)) return TopErr(u);
    if (!c) return Fail(u, kSrcInitFig, 0xD003);
    if (!fig) return Fail(u, kSrcInitFig, 0xD001);
    ClearCalc(c);
    c->fig = fig;
    // A banner number in the figure wins over the figure's own banner, which is used only when the
    // number is 0.
    if ((fig->flags & FIG_XTAB) || fig->ownBanner) {
        BANNER* b =
            fig->banner ? BannerList_Get(BannerList_ProjectList(), fig->banner) : fig->ownBanner;
        // A banner number that names no banner any more is the figure's
        // problem, not a fault of the caller.
        if (!b) return 45;
        const int p = Tally_InitBannerCalc(c, fig, b, doc, tile, tileLabels, 0);
        if (Pending(u)) return Leave(u, kSrcInitFig);
        return p;
    }
    // Mode and column count have to be in place before the rewind, which refuses a calculation
    // where either is 0.
    c->mode = FIGCALC_ONE_COLUMN;
    c->colCount = 1;
    c->doc = doc;
    c->tile = tile;
    c->tileLabels = TileLabels(tile, tileLabels);
    return Tally_ResetFigCalc(c);
}

// Copies the banner, then sets up each item in turn to learn its columns and the number of head
// rows, and ends rewound before column 1. A positive result is a problem with the banner or what
// it refers to. The banner given must not be the calculation's own copy, because ClearCalc frees
// that before the copying starts.
int Tally_InitBannerCalc(FIG_CALC* c, FIGURE* fig, BANNER* banner, DOCUMENT* doc, TILE_REF* tile,
                         int tileLabels, int reportOn) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcInitBanner)) return TopErr(u);
    if (!c) return Fail(u, kSrcInitBanner, 0xD003);
    if (!banner || !doc) return Fail(u, kSrcInitBanner, 0xD001);
    const int count = Banner_Count(banner);
    if (count < 1) return Fail(u, kSrcInitBanner, 0xD005);
    ClearCalc(c);
    // The calculation's own copy: what set-up puts right stays here.
    BANNER* b = nullptr;
    const int rc = Banner_Resize(&b, count);
    // Stored before the result is tested, so that a banner allocated by a call that then fails is
    // still owned by the record and freed with it.
    c->banner = b;
    if (rc || Banner_CopyTo(banner, b)) return Leave(u, kSrcInitBanner);
    c->fig = fig;
    c->doc = doc;
    c->tile = tile;
    c->tileLabels = TileLabels(tile, tileLabels);
    c->mode = FIGCALC_BANNER;
    if (reportOn) c->flags |= FIGCALC_RPTON;
    // Put right in the copy only. The next line indexes items with sortOn - 1, so it must lie
    // within 1 to count.
    if (b->sortOn < 1 || b->sortOn > count) b->sortOn = 1;
    // The select of the sort item is worked out once here; Tally_SetupBannerItem puts it into the
    // key of each crosstab item.
    Tally_SelFromNumber(&c->colSel, b->items[b->sortOn - 1].formSel, FigCalc_DocNumber(doc));

    int columns = 0;
    for (int i = 1; i <= count; ++i) {
        BANNER_ITEM* it = Banner_GetItem(b, i);
        if (!it) return Fail(u, kSrcInitBanner, 0xD011);
        // Tally_SetupBannerItem and CurItem work on curItem, so it must be set before the call
        // further down.
        c->curItem = int16_t(i);
        const int kind = BannerItem_Kind(it);
        if (kind == BANNER_KIND_GROUP) {
            // The group's items become the columns; earlier items drop out.
            c->mode = FIGCALC_GROUP_COLUMNS;
            c->groupNum = int16_t(ItemRef_GroupNum(it->part1));
            c->group = c->groupNum ? QGroup_Get(QGroup_ProjectList(), c->groupNum) : nullptr;
            if (!c->group) c->groupNum = 0;
            if (int p = c->group ? QGroup_GetValueKind(c->group) : 0) return p;
            if (!QGroup_IsItemBased(c->group)) return 57;
            // One column for each item and one more for the whole group when asked for: 5 items
            // give 5 or 6 columns.
            const int n = c->group->itemCount + ((b->flags & BANNER_WHOLE_GROUP) ? 1 : 0);
            if (n < 1) return TP_EMPTY;
            c->colCount = uint16_t(n);
            c->headRows = 1;
            if (c->group->name && c->group->name[0]) ++c->headRows;
            const char* sel =
                Banner_GetFilterLabel(b, 1, nullptr, nullptr, 0, c->tileLabels, nullptr);
            if (sel && sel[0]) ++c->headRows;
            // Rewinds before the width is checked, so that the calculation is left at its start
            // even when 65 is returned.
            if (Tally_ResetFigCalc(c)) return Leave(u, kSrcInitBanner);
            if (n > kFigCalcMaxColumns) return 65;
            // The sort walks the columns itself and leaves the calculation at the end, hence the
            // second rewind after it.
            if (int p = Tally_SortGroupColumns(c)) return p;
            return Tally_ResetFigCalc(c);
        }
        int r = 0;
        // r counts the head rows this item needs. A crosstab item with a question text, a select
        // label and one header level needs 1 + 1 + 1 + 1 = 4.
        if (kind == BANNER_KIND_FILTER) {
            const char* own = Banner_GetHeaderLabel(b, 4, i, nullptr, nullptr);
            r = ((b->flags & BANNER_OVERALL) && !it->formSel) || (own && own[0]) ? 1 : 0;
        } else {
            if (!it->part1) return TP_XTAB_MISSING;
            r = 1;
            const char* x = Banner_GetXtabText(b, i, 0);
            if (x && x[0]) ++r;
            if (kind == BANNER_KIND_3D) {
                if (!it->part2) return TP_XTAB_MISSING;
                ++r;
                const char* o = Banner_GetOuterText(b, i, 0);
                if (o && o[0]) ++r;
            }
        }
        const char* sel = Banner_GetFilterLabel(b, i, nullptr, nullptr, 0, c->tileLabels, nullptr);
        if (Pending(u)) return Leave(u, kSrcInitBanner);
        if (sel && sel[0]) ++r;
        for (int level = 1; level <= 3; ++level) {
            const char* h = Banner_GetHeaderLabel(b, level, i, nullptr, nullptr);
            if (h && h[0]) ++r;
        }
        // The deepest item decides: headRows is the maximum over the items, not their sum.
        if (r > c->headRows) c->headRows = int16_t(r);
        // A problem ends the set-up; the columns of the items before it
        // still count.
        if (int p = Tally_SetupBannerItem(c)) return p;
        // Summed in a wide integer, because colCount has only 16 bits. It is capped at 0xFFFF, and
        // the limit check after the loop uses the uncapped sum.
        columns += c->itemCols[i - 1];
        c->colCount = uint16_t(columns > 0xFFFF ? 0xFFFF : columns);
    }
    c->colCount = uint16_t(columns > 0xFFFF ? 0xFFFF : columns);
    if (Tally_ResetFigCalc(c)) return Leave(u, kSrcInitBanner);
    if (columns > kFigCalcMaxColumns) return 65;
    return 0;
}

// Prepares the item in curItem: its key, part sizes, hidden cells, total, and its first visible
// column. It runs once for each item in the set-up and again in the walk when the item is reached,
// as key and bitmap are held for one item at a time.
int Tally_SetupBannerItem(FIG_CALC* c) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSetupItem)) return TopErr(u);
    if (!c) return Fail(u, kSrcSetupItem, 0xD003);
    if (c->mode != FIGCALC_BANNER) return Fail(u, kSrcSetupItem, 0xD011);
    BANNER_ITEM* it = CurItem(c);
    if (!it) return 45;
    const int kind = BannerItem_Kind(it);
    if ((kind == BANNER_KIND_2D && !it->part1) ||
        (kind == BANNER_KIND_3D && (!it->part1 || !it->part2)))
        return TP_XTAB_MISSING;
    c->part1Scale = c->part2Scale = nullptr;
    c->part1Rescale = c->part2Rescale = nullptr;
    Tally_ClearKey(&c->colKey);
    FreeHidden(c);
    c->flags = uint16_t(
        c->flags & ~(0xC00 | FIGCALC_P1_OTHER | FIGCALC_P2_OTHER | FIGCALC_P1_NA | FIGCALC_P2_NA));
    c->itemKind = int16_t(kind);
    // The item stands on its first column already, which is why Tally_NextFigColumn does not step
    // after setting up a new item.
    c->part1Col = c->part1Passed = c->part2Row = c->rowsPassed = 1;
    int16_t& cols = c->itemCols[c->curItem - 1];
    const int doc = FigCalc_DocNumber(c->doc);
    // A filter item is one column without parts; its key holds just the select, and no tally entry
    // is needed to size it.
    if (kind != BANNER_KIND_2D && kind != BANNER_KIND_3D) {
        c->part1Size = c->part2Size = c->visibleInRow = c->visibleRows = 1;
        cols = 1;
        Tally_MakeXtabKey(&c->colKey, 0, 0, nullptr, 0, 0, nullptr, it->formSel, doc);
        if (c->flags & FIGCALC_RPTON) c->colKey.options |= 1;
        return Pending(u) ? Leave(u, kSrcSetupItem) : 0;
    }
    const bool twoParts = kind == BANNER_KIND_3D;
    RESCALE* rescale = nullptr;
    SCALE_RCD* scale = nullptr;
    int un = PartUnordered(it->part1, it->rescale1, &rescale, &scale);
    c->part1Rescale = rescale;
    c->part1Scale = scale;
    if (un < 0) return -un;
    // An ordered part cannot be sorted by its counts, so the sort is dropped and only bit 0 of the
    // bin flags kept. This writes to the calculation's copy, never to the project's banner.
    if (!un) {
        it->bins1.sort = 0;
        it->bins1.binFlags &= 1;
    }
    if (twoParts) {
        un = PartUnordered(it->part2, it->rescale2, &rescale, &scale);
        c->part2Rescale = rescale;
        c->part2Scale = scale;
        if (un < 0) return -un;
        if (!un) {
            it->bins2.sort = 0;
            it->bins2.binFlags &= 1;
        }
    }
    if (int p =
            Tally_MakeXtabKey(&c->colKey, it->part1, it->rescale1, &it->bins1,
                              twoParts ? it->part2 : 0, it->rescale2, &it->bins2, it->formSel, doc))
        return p;
    if (c->flags & FIGCALC_RPTON) c->colKey.options |= 1;
    // Set after the key is built, so that the building does not overwrite it.
    c->colKey.selB = c->colSel;
    TALLY_ENTRY* e = nullptr;
    // The entry is pinned from here on. Each way out below releases it first, and nothing may use
    // it after that.
    if (int p = ColumnEntry(c, &e)) return p;
    const bool noAnswer = it->flags & BNI_NO_ANSWERS;
    int p = 0;
    c->part1Size = e->rows;
    if (!c->part1Size) p = NoPositions(c->part1Scale, c->part1Rescale);
    if (!p) {
        // The entry does not count the no-answer column, so it is added as the last one: 5 rows
        // with BNI_NO_ANSWERS make 6 columns.
        if (noAnswer) ++c->part1Size;
        c->visibleInRow = c->part1Size;
        cols = int16_t(c->part1Size);
        if (e->flags & TALLY_ROW_OTHER) c->flags |= FIGCALC_P1_OTHER;
        if (e->flags & TALLY_ROW_NA) c->flags |= FIGCALC_P1_NA;
        c->part2Size = 1;
        c->visibleRows = 1;
        if (twoParts) {
            c->part2Size = e->cols;
            if (!c->part2Size) p = NoPositions(c->part2Scale, c->part2Rescale);
            if (!p) {
                if (noAnswer) ++c->part2Size;
                c->visibleRows = c->part2Size;
                // Each choice of the second part repeats all columns of the first: 4 by 3 choices
                // are 12 columns.
                cols = int16_t(cols * c->part2Size);
                if (e->flags & TALLY_COL_OTHER) c->flags |= FIGCALC_P2_OTHER;
                if (e->flags & TALLY_COL_NA) c->flags |= FIGCALC_P2_NA;
            }
        }
    }
    if (p) {
        Release(e);
        return p;
    }
    // The counts of every cell: the item total, and the cells to hide.
    const int rows = twoParts ? c->part2Size : 1;
    const int n1 = c->part1Size;
    // A copy of the counts, row after row, so that the entry can be released before the bitmap is
    // allocated. Cell k of row r is at (r - 1) * n1 + k - 1.
    std::vector<double> counts(size_t(n1) * size_t(rows));
    c->itemTotal = 0;
    for (int r = 1; r <= rows; ++r) {
        // Only the no-answer position is translated here; Other and n/a are asked for by their
        // plain number.
        const int col = twoParts ? PartPosition(r, c->part2Size, noAnswer, false, false) : 0;
        for (int k = 1; k <= n1; ++k) {
            const int row = noAnswer && k == n1 ? 0xFFFF : k;
            double count = 0, pct = 0;
            Tally_GetRowPct(e, row, col, 0, noAnswer, &count, &pct);
            counts[size_t(r - 1) * size_t(n1) + size_t(k - 1)] = count;
            // Sums all cells, including those hidden below. Tally_GetCellValue takes this total as
            // its 100 percent.
            c->itemTotal += count;
        }
    }
    Release(e);
    if (Pending(u)) return Leave(u, kSrcSetupItem);
    // Empty columns stay, so no bitmap is made and the sizes set above already hold.
    if (it->flags & BNI_SHOW_EMPTY) return cols > kFigCalcMaxColumns ? 65 : 0;

    // Cells count from 1, so the last one needs a bit more than n1 * rows: 8 cells take 2 bytes,
    // as cell 8 is bit 0 of the second.
    c->hidden = AllocBlk<uint8_t>(u, long(n1 * rows + 8) / 8);
    if (!c->hidden) return Leave(u, kSrcSetupItem);
    std::memset(c->hidden, 0, size_t(n1 * rows + 8) / 8);
    // From here 0 means "not found yet". With rows of counts 0 0 0 and 5 0 2 the loop ends with
    // cols 2, visibleInRow 2, visibleRows 1, part1Col 1 and part2Row 2.
    c->visibleInRow = c->part1Col = c->visibleRows = c->part2Row = 0;
    cols = 0;
    bool anyHidden = false;
    for (int r = 1; r <= rows; ++r) {
        bool rowVisible = false;
        for (int k = 1; k <= n1; ++k) {
            const int cell = (r - 1) * n1 + k;
            // Counts may be weighted and so fractional: 0.4 is hidden as empty, 0.5 shows.
            if (counts[size_t(cell - 1)] < 0.5) {
                c->hidden[cell >> 3] = uint8_t(c->hidden[cell >> 3] | (1u << (cell & 7)));
                anyHidden = true;
                continue;
            }
            ++cols;
            // visibleRows is raised only after a row is done, so it is still 0 throughout the
            // first row with a visible cell, and just that row's cells are counted.
            if (!c->visibleRows) ++c->visibleInRow;
            if (!c->part1Col) {
                c->part1Col = uint16_t(k);
                c->part2Row = uint16_t(r);
            }
            rowVisible = true;
        }
        if (rowVisible) ++c->visibleRows;
    }
    // Without a hidden cell the bitmap is dropped, since IsHidden takes a null one as all visible.
    if (!anyHidden) FreeHidden(c);
    if (!cols) return TP_EMPTY;
    if (cols > kFigCalcMaxColumns) return 65;
    return 0;
}

// Evaluates the figure's sort statistic for each item column and stores the resulting order in
// colOrder. Expects colOrder to be null still, so that column k is item k during the walk. It
// moves the calculation, and the caller has to rewind it afterwards.
int Tally_SortGroupColumns(FIG_CALC* c) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSortColumns)) return TopErr(u);
    if (!c) return Fail(u, kSrcSortColumns, 0xD003);
    const BANNER_ITEM* sortOn = c->banner ? Banner_GetItem(c->banner, c->banner->sortOn) : nullptr;
    const int n = c->group ? c->group->itemCount : 0;
    const uint32_t bits = sortOn ? sortOn->flags & 0x1800 : 0;
    STAT_SEL stat{};
    TILE_REF none{};
    // Nothing to sort by: colOrder stays null and the columns keep the order of the group.
    if (!c->fig || n < 1 || !bits ||
        !Fig_GetSortStat(c->fig, c->tile ? c->tile : &none, nullptr, nullptr, nullptr, &stat,
                         nullptr) ||
        !stat.stats)
        return Pending(u) ? Leave(u, kSrcSortColumns) : 0;
    std::vector<TALLY_STAT_PAIR> pairs;
    if (Tally_ResetFigCalc(c)) return Leave(u, kSrcSortColumns);
    for (;;) {
        const int r = Tally_NextFigColumn(c);
        if (r == -1) break;
        if (r) return Pending(u) ? Leave(u, kSrcSortColumns) : r;
        // The column for the whole group takes no part in the sort and so stays last.
        if (c->part1Col > n) continue;
        TALLY_ITEM t;
        const int p = Tally_BeginItem(&t, c->fig->type, &c->fig->item, c, nullptr, 0, 0);
        // A column without a row entry gets the empty value and keeps its pair, so no item drops
        // out of the order.
        const double v = p || !t.rowEntry ? kTallyItemEmpty
                                          : Tally_GetStat(t.rowEntry, stat.stats, stat.boxes, 1, 1);
        // Ends the tally item before the results are tested, so that no way out leaves it open.
        Tally_EndItem(&t);
        if (Pending(u)) return Leave(u, kSrcSortColumns);
        if (p) return p;
        pairs.push_back({v, int16_t(c->part1Col), 0});
    }
    Tally_SortStatPairs(pairs.data(), int(pairs.size()), bits == 0x800);
    // Two bytes for each pair and two to spare. Element k holds the item number for column k + 1.
    c->colOrder = AllocBlk<uint16_t>(u, long(2 * pairs.size() + 2));
    if (!c->colOrder) return Leave(u, kSrcSortColumns);
    for (size_t k = 0; k < pairs.size(); ++k)
        c->colOrder[k] = uint16_t(pairs[k].index);
    return 0;
}

// ---- Stepping ----

int Tally_ResetFigCalc(FIG_CALC* c) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcReset)) return TopErr(u);
    if (!c) return Fail(u, kSrcReset, 0xD003);
    // Neither can be 0 once the set-up has got as far as knowing its columns, so this refuses a
    // calculation that was never set up.
    if (!c->colCount || !c->mode) return Fail(u, kSrcReset, 0xD011);
    // Flags above bit 9 outlast the rewind, as do itemCols, colOrder and the banner copy.
    // Tally_SetColumnHeads needs itemCols to measure heads over items not reached yet.
    c->flags = uint16_t(c->flags & ~kStepFlags);
    c->itemKind = 0;
    c->part1Size = c->part2Size = 0;
    c->visibleInRow = c->visibleRows = 0;
    c->part1Col = c->part1Passed = c->part2Row = c->rowsPassed = 0;
    c->curItem = 0;
    c->curCol = 0;
    c->headPresent = 0;
    c->headCount = 0;
    std::memset(c->headTexts, 0, sizeof c->headTexts);
    std::memset(c->headSpans, 0, sizeof c->headSpans);
    // Zero remaining makes Tally_SetColumnHeads fetch slots 4 to 7 afresh on the first column.
    std::memset(c->headRemaining, 0, sizeof c->headRemaining);
    Tally_ClearKey(&c->colKey);
    FreeHidden(c);
    return 0;
}

// Moves to the next visible cell within the item. The answer is 1 when it moved and 0 when the
// item is used up; an error code can come back too, so the caller looks at the error stack before
// it trusts the answer.
int Tally_StepInItem(FIG_CALC* c) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcStep)) return TopErr(u);
    if (!c) return Fail(u, kSrcStep, 0xD003);
    if (!c->part1Col) return 0;
    const bool twoParts = c->itemKind == BANNER_KIND_3D;
    // Passed counts visible cells, while part1Col and part2Row are true positions, hidden cells
    // included. The end is therefore judged by the passed counts.
    if (c->part1Passed >= c->visibleInRow && (!twoParts || c->rowsPassed >= c->visibleRows))
        return 0;
    const int n1 = c->part1Size;
    if (twoParts) {
        c->flags = uint16_t(c->flags & ~FIGCALC_NEW_ROW);
        int k = c->part1Col, r = c->part2Row;
        bool newRow = false;
        // With 3 columns and cells 3 and 4 hidden, the step from cell 2 goes over both and stops
        // at column 2 of row 2.
        do {
            if (++k > n1) {
                k = 1;
                newRow = true;
                // The counts promised another visible cell but the bitmap has none left, so the
                // two disagree: an internal error, not the end of the item.
                if (++r > c->part2Size) return Fail(u, kSrcStep, 0xD011);
            }
        } while (IsHidden(c, (r - 1) * n1 + k));
        c->part1Col = uint16_t(k);
        c->part2Row = uint16_t(r);
        if (newRow) {
            // Rows without a visible cell are passed over, not counted.
            c->flags |= FIGCALC_NEW_ROW;
            c->part1Passed = 1;
            ++c->rowsPassed;
            // Each row can hide different cells, so the number of visible ones is counted anew for
            // the row just entered.
            c->visibleInRow = 0;
            for (int j = 1; j <= n1; ++j)
                if (!IsHidden(c, (r - 1) * n1 + j)) ++c->visibleInRow;
            // One too many on purpose, because Tally_NextFigColumn takes one off each slot right
            // after the step.
            c->headRemaining[1] = c->headRemaining[2] = int16_t(c->visibleInRow + 1);
        } else {
            ++c->part1Passed;
        }
        return 1;
    }
    int k = c->part1Col;
    do {
        if (++k > n1) return Fail(u, kSrcStep, 0xD011);
    } while (IsHidden(c, k));
    c->part1Col = uint16_t(k);
    ++c->part1Passed;
    return 1;
}

// Fills the head slots for the current column. Slot 0 is the column's own label, 1 to 3 belong to
// the item, 4 is the select and 5 to 7 are header levels 1 to 3. It relies on the new-row and
// new-item flags that Tally_NextFigColumn sets just before.
int Tally_SetColumnHeads(FIG_CALC* c) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcHeads)) return TopErr(u);
    if (!c) return Fail(u, kSrcHeads, 0xD003);
    const BANNER_ITEM* it = CurItem(c);
    if (!it) return 45;
    const BANNER* b = c->banner;
    const int kind = BannerItem_Kind(it);
    const int doc = FigCalc_DocNumber(c->doc);
    const bool noAnswer = it->flags & BNI_NO_ANSWERS;
    c->flags = uint16_t(c->flags & ~(FIGCALC_LAST_IN_ROW | FIGCALC_LAST_ROW | FIGCALC_OVERALL));
    if (kind != BANNER_KIND_FILTER && c->part1Passed == c->visibleInRow)
        c->flags |= FIGCALC_LAST_IN_ROW;
    if (kind == BANNER_KIND_3D && c->rowsPassed == c->visibleRows) c->flags |= FIGCALC_LAST_ROW;
    const bool newRow = c->flags & FIGCALC_NEW_ROW;
    const bool newItem = c->flags & FIGCALC_NEW_ITEM;
    if (kind == BANNER_KIND_2D || kind == BANNER_KIND_3D) {
        TALLY_ENTRY* e = nullptr;
        if (int p = ColumnEntry(c, &e)) return p;
        // The size counts the no-answer, Other and n/a columns too, so the column number has to be
        // turned into the code the tally entry knows for them.
        c->part1Pos = PartPosition(c->part1Col, c->part1Size, noAnswer, c->flags & FIGCALC_P1_OTHER,
                                   c->flags & FIGCALC_P1_NA);
        const char* l = Tally_GetOutputLabel(e, c->part1Pos, 1, doc, c->tileLabels);
        std::snprintf(c->headTexts[0], sizeof c->headTexts[0], "%s", l ? l : "");
        SetSpan(c, 0, 1);
        if (newRow) SetSpan(c, 1, c->visibleInRow);
        if (kind == BANNER_KIND_3D) {
            c->part2Pos = PartPosition(c->part2Row, c->part2Size, noAnswer,
                                       c->flags & FIGCALC_P2_OTHER, c->flags & FIGCALC_P2_NA);
            if (newRow) {
                l = Tally_GetOutputLabel(e, c->part2Pos, 2, doc, c->tileLabels);
                std::snprintf(c->headTexts[2], sizeof c->headTexts[2], "%s", l ? l : "");
                SetSpan(c, 2, c->visibleInRow);
                // The outer question's text covers the whole item, so its span is set once per
                // item, not once per row.
                if (newItem) SetSpan(c, 3, c->itemCols[c->curItem - 1]);
            }
        } else {
            c->part2Pos = 0;
        }
        Release(e);
    } else {
        c->part1Pos = c->part2Pos = 0;
    }
    if (Pending(u)) return Leave(u, kSrcHeads);
    // A step within the item changes only the labels above; the heads fetched at its first column
    // remain valid.
    if (!newItem) return 0;

    const int i = c->curItem;
    c->headCount = 0;
    // Only slots 0 to 3 start over. Slots 4 to 7 may run on over several items and keep their
    // present bits.
    c->headPresent = uint8_t(c->headPresent & ~0x0F);
    SetSpan(c, 0, 1);
    if (kind == BANNER_KIND_FILTER) {
        if (b->flags & BANNER_OVERALL) c->flags |= FIGCALC_OVERALL;
        const char* own = Banner_GetHeaderLabel(b, 4, i, nullptr, nullptr);
        char overall[kRptLblTextSize] = "";
        if (own && own[0]) {
            PutSlot(c, 0, own);
        } else if ((c->flags & FIGCALC_OVERALL) && !it->formSel) {
            RptLbl_GetText(RptLbl_ProjectSet(), 7, overall, 1, c->tileLabels);
            PutSlot(c, 0, overall);
        } else {
            c->headTexts[0][0] = 0;
        }
    } else {
        // Slot 0 already holds the column's label.
        PutSlot(c, 0, c->headTexts[0]);
        const char* x = Banner_GetXtabText(b, i, 0);
        if (x && x[0])
            PutSlot(c, 1, x);
        else
            ClearSlot(c, 1);
        if (kind == BANNER_KIND_3D) {
            PutSlot(c, 2, c->headTexts[2]);
            const char* o = Banner_GetOuterText(b, i, 0);
            if (o && o[0])
                PutSlot(c, 3, o);
            else
                ClearSlot(c, 3);
        }
    }
    // Fetched again only when the last run is used up. A span of 3 leaves 3, 2 and 1 on its
    // columns and 0 on the next, which then looks for a new label.
    if (c->headRemaining[4] <= 0) {
        int first = 0, last = 0;
        const char* sel = Banner_GetFilterLabel(b, i, &first, &last, 0, nullptr, nullptr);
        if (last < i) last = i;
        if (sel && sel[0]) {
            // A select that covers this one filter column, which has no label yet, becomes the
            // column's own label in slot 0. Otherwise it stands above the columns in slot 4,
            // spanning the items still ahead in its run.
            if (kind != BANNER_KIND_FILTER || c->headTexts[0][0] || last > i || first < i) {
                PutSlot(c, 4, sel);
                SetSpan(c, 4, RunColumns(c, i, last));
            } else {
                PutSlot(c, 0, sel);
                ClearSlot(c, 4);
                SetSpan(c, 4, 0);
            }
        } else {
            ClearSlot(c, 4);
            SetSpan(c, 4, 0);
        }
    } else if (c->headPresent & (1u << 4)) {
        // A run that goes on from the item before is still a head of this column, but headCount
        // began at 0 again, so it is counted here.
        ++c->headCount;
    }
    for (int level = 3; level >= 1; --level) {
        const int s = 4 + level;
        if (c->headRemaining[s] < 1) {
            int first = 0, last = 0;
            const char* h = Banner_GetHeaderLabel(b, level, i, &first, &last);
            if (h && h[0]) {
                PutSlot(c, s, h);
                // Measured from the current item onward, with the widths that the set-up stored
                // for the later items.
                SetSpan(c, s, RunColumns(c, i, last < i ? i : last));
            } else {
                ClearSlot(c, s);
                SetSpan(c, s, 0);
            }
        } else if (c->headPresent & (1u << s)) {
            ++c->headCount;
        }
    }
    // A plain column under the "Overall" flag that nothing else names (its
    // select of sample weights, shared with the columns beside it, heads
    // them all) is the overall column all the same.
    if (kind == BANNER_KIND_FILTER && (c->flags & FIGCALC_OVERALL) && !(c->headPresent & 1)) {
        char overall[kRptLblTextSize] = "";
        RptLbl_GetText(RptLbl_ProjectSet(), 7, overall, 1, c->tileLabels);
        PutSlot(c, 0, overall);
    }
    // Gives each column a present slot 0, even if empty, so a search that starts at the bottom can
    // answer 0 without looking.
    if (!(c->headPresent & 1)) PutSlot(c, 0, "");
    return Pending(u) ? Leave(u, kSrcHeads) : 0;
}

// Moves on by one column and returns 0, -1 after the last one, or a problem code. A banner column
// is either the next cell of the current item or the first visible cell of the next item.
int Tally_NextFigColumn(FIG_CALC* c) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNext)) return TopErr(u);
    if (!c) return Fail(u, kSrcNext, 0xD003);
    if (c->mode == FIGCALC_GROUP_COLUMNS) return NextGroupColumn(c);
    if (c->mode == FIGCALC_ONE_COLUMN) {
        if (c->curCol) return -1;
        c->curCol = 1;
        Tally_ClearKey(&c->colKey);
        c->colKey.selC = Tally_RptOnStepWord(FigCalc_DocNumber(c->doc));
        c->part1Size = c->part2Size = c->visibleInRow = c->visibleRows = 1;
        c->part1Col = c->part2Row = 1;
        c->part1Pos = c->part2Pos = 0;
        FreeHidden(c);
        return 0;
    }
    if (c->mode != FIGCALC_BANNER) return Fail(u, kSrcNext, 0xD011);
    if (c->curCol >= c->colCount) return -1;
    ++c->curCol;
    c->flags = uint16_t(c->flags & ~(FIGCALC_NEW_ROW | FIGCALC_NEW_ITEM));
    // curItem is 0 after a rewind; there is nothing to step in yet, and the first item is set up
    // below.
    const int stepped = c->curItem ? Tally_StepInItem(c) : 0;
    if (Pending(u)) return Leave(u, kSrcNext);
    if (stepped) {
        for (int16_t& r : c->headRemaining)
            if (r > 0) --r;
    } else {
        // The next item that shows columns.
        do {
            ++c->curItem;
            if (c->curItem > Banner_Count(c->banner)) return Fail(u, kSrcNext, 0xD011);
            // Sets the item up a second time after the set-up pass, because key, bitmap and sizes
            // are kept for the current item only.
            if (int p = Tally_SetupBannerItem(c)) return Pending(u) ? Leave(u, kSrcNext) : p;
        } while (!c->itemCols[c->curItem - 1]);
        c->flags |= FIGCALC_NEW_ROW | FIGCALC_NEW_ITEM;
        // Counted down before the heads are set, so that a run which ended with the last column
        // reads 0 and is replaced. Slots 0 to 3 get new spans or are cleared with the item.
        for (int s = 4; s < kFigCalcHeadSlots; ++s)
            if (c->headRemaining[s] > 0) --c->headRemaining[s];
    }
    Scale_MakeDefLegend(c->curCol, nullptr, c->legend);
    return Tally_SetColumnHeads(c);
}

int Tally_SeekFigColumn(FIG_CALC* c, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSeek)) return TopErr(u);
    if (!c) return Fail(u, kSrcSeek, 0xD003);
    if (n < 0 || n > c->colCount) return Fail(u, kSrcSeek, 0xD011);
    // Always goes back to the start, so the cost and the result do not depend on where the
    // calculation stood.
    if (Tally_ResetFigCalc(c)) return Leave(u, kSrcSeek);
    if (n == 0) return 0;
    switch (c->mode) {
    case FIGCALC_BANNER:
        // Banner columns have to be walked one by one, since hidden cells, keys and running heads
        // depend on the items before them.
        for (int k = 0; k < n; ++k)
            if (int r = Tally_NextFigColumn(c)) return Pending(u) ? Leave(u, kSrcSeek) : r;
        return 0;
    case FIGCALC_GROUP_COLUMNS: {
        // Column 1 builds the key and the heads that all columns share; the rest is a jump. For n
        // 4 of 6 columns the remaining span goes from 6 to 3 and part1Col from 1 to 4.
        if (int r = Tally_NextFigColumn(c)) return Pending(u) ? Leave(u, kSrcSeek) : r;
        if (n < 2) return 0;
        for (int s : {1, 4})
            if (c->headRemaining[s] > 0)
                c->headRemaining[s] =
                    int16_t(c->headRemaining[s] > n - 1 ? c->headRemaining[s] - (n - 1) : 0);
        c->curCol = uint16_t(c->curCol + n - 1);
        c->part1Col = uint16_t(c->part1Col + n - 1);
        c->flags = uint16_t(c->flags & ~FIGCALC_WHOLE_GROUP);
        GroupColumnItem(c);
        return 0;
    }
    case FIGCALC_ONE_COLUMN:
        return 0;
    default:
        return Fail(u, kSrcSeek, 0xD011);
    }
}

// Looks for the next present slot above n, or below n when downward, and gives -1 when there is
// none. Unless any is set, only heads that begin at the current column count. With slots 0, 1 and
// 4 present and any set, 1 leads up to 4 and 4 leads down to 1.
int Tally_FindHeadSlot(const FIG_CALC* c, int n, int any, int downward) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFindHead)) return -1;
    // The result is a slot number and not an error code, so the error is only reported and -1
    // returned.
    if (!c) return Fail(u, kSrcFindHead, 0xD003), -1;
    auto fits = [&](int s) {
        return (c->headPresent & (1u << s)) && (any || c->headRemaining[s] == c->headSpans[s]);
    };
    if (downward) {
        for (int s = (n < 0 || n > kFigCalcHeadSlots ? kFigCalcHeadSlots : n) - 1; s >= 0; --s)
            if (fits(s)) return s;
        return -1;
    }
    if (n < 0 && c->mode != FIGCALC_ONE_COLUMN) return 0;
    for (int s = n < 0 ? 0 : n + 1; s < kFigCalcHeadSlots; ++s)
        if (fits(s)) return s;
    return -1;
}

int Tally_GetSortItemSelect(const FIG_CALC* c) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSortSelect)) return 0;
    if (!c) return Fail(u, kSrcSortSelect, 0xD003), 0;
    // Sorting by a banner item has a meaning only in banner mode; 0 also stands for an item
    // without a select.
    if (c->mode != FIGCALC_BANNER || !c->banner) return 0;
    const BANNER_ITEM* it = Banner_GetItem(c->banner, c->banner->sortOn);
    return it ? it->formSel : 0;
}

// ---- Cells ----

int Tally_GetCellValue(FIG_CALC* c, int what, double* count, double* percent) {
    MORVELL_UTIL* u = U();
    // Both outputs get their defaults before any test, so they hold defined values whatever the
    // function returns.
    if (count) *count = 0;
    if (percent) *percent = kTallyItemEmpty;
    if (Refuse(u, kSrcCellValue)) return TopErr(u);
    if (!c) return Fail(u, kSrcCellValue, 0xD003);
    if (!count || !percent) return Fail(u, kSrcCellValue, 0xD001);
    if (c->mode != FIGCALC_BANNER) return 0;
    const BANNER_ITEM* it = CurItem(c);
    if (!it) return 45;
    const int kind = BannerItem_Kind(it);
    const int doc = FigCalc_DocNumber(c->doc);
    if (kind == BANNER_KIND_GROUP) return 0;
    if (kind == BANNER_KIND_FILTER) {
        TALLY_KEY k;
        // Works on a copy, so that checking the selects leaves the key of the current column
        // alone.
        Tally_CopyKey(&k, &c->colKey);
        int weighted = 0;
        if (int p = Tally_CheckSelects(&k, &weighted, doc)) return p;
        double sum = 0;
        float w = 0;
        int form = 0;
        TALLY_FORMS forms;
        Tally_BeginForms(&forms, &k, doc);
        // A filter column has no table cell to read. Its count is the sum of the weights of the
        // forms that pass the select, and percent stays empty.
        while (!Pending(u)) {
            const int r = Tally_NextFormOf(&forms, &form, &w);
            if (r == -1) break;
            if (r) return Pending(u) ? Leave(u, kSrcCellValue) : r;
            sum += w;
        }
        *count = sum;
        return Pending(u) ? Leave(u, kSrcCellValue) : 0;
    }
    // 2 asks for the cell itself; 3 asks for the total of its row and exists only where there is a
    // second part.
    if (what != 2 && !(what == 3 && kind == BANNER_KIND_3D)) return Fail(u, kSrcCellValue, 0xD005);
    if (!c->colKey.row) return 0;
    TALLY_ENTRY* e = nullptr;
    if (int p = ColumnEntry(c, &e)) return p;
    const bool noAnswer = it->flags & BNI_NO_ANSWERS;
    if (what == 3) {
        *count = Tally_GetStatNoBox(e, noAnswer ? TS_TOTAL : TS_ANSWERED, c->part2Pos, 0);
        if (*count == kTallyItemEmpty) *count = 0;
    } else {
        double pct = 0;
        Tally_GetRowPct(e, c->part1Pos, c->part2Pos, 0, noAnswer, count, &pct);
    }
    Release(e);
    if (Pending(u)) return Leave(u, kSrcCellValue);
    // The test keeps an empty item from dividing by zero; percent then stays at the empty value. A
    // count of 25 in a total of 200 gives 12.5.
    if (c->itemTotal > 0.5) *percent = *count * 100 / c->itemTotal;
    return 0;
}

// Writes the percentage, the count and both joined, such as "(12.5%, 25)". Any output may be null.
// The copies at the end are of full size, so pctText and countText need room for 20 bytes and
// joined for 40, however short the text is.
int Tally_FmtCellPctCount(FIG_CALC* c, int pctDecimals, char* pctText, int countDecimals,
                          char* countText, char* joined, int parens) {
    char pct[20] = "", cnt[20] = "", all[40] = "";
    int p = 0;
    if (parens) std::snprintf(all, sizeof all, "(");
    auto append = [&](const char* t) { std::strncat(all, t, sizeof all - std::strlen(all) - 1); };
    if (c && c->tile) {
        double count = 0, percent = kTallyItemEmpty;
        p = Tally_GetCellValue(c, 2, &count, &percent);
        if (!p && !Pending(U())) {
            if (Fig_GetShowPcts(c->tile) && (pctText || joined)) {
                if (percent != kTallyItemEmpty)
                    std::snprintf(pct, sizeof pct, "%s%%",
                                  Intl_FixedText(percent, pctDecimals).c_str());
                append(pct);
            }
            if (Fig_GetShowCounts(c->tile) && (countText || joined)) {
                if (count == kTallyItemEmpty) count = 0;
                Intl_FmtFixed(cnt, sizeof cnt, count, countDecimals);
                // The comma goes in only after a percentage that was really written, so a lone
                // count has none in front.
                if (pct[0]) append(", ");
                append(cnt);
            }
        }
    }
    if (parens && !p) append(")");
    if (pctText) std::memcpy(pctText, pct, sizeof pct);
    if (countText) std::memcpy(countText, cnt, sizeof cnt);
    if (joined) std::memcpy(joined, all, sizeof all);
    return p;
}

// Frees what the calculation owns: the bitmap, the key, the column order, the banner copy and the
// record. The figure, document, tile and group are only referred to and stay. A null or empty
// holder is accepted.
void Tally_FreeFigCalc(FIG_CALC** holder) {
    MORVELL_UTIL* u = U();
    if (!holder || !*holder) return;
    FIG_CALC* c = *holder;
    // Declared ahead of the releases and alive until the function returns, so it covers all of
    // them.
    ErrAside aside;
    FreeHidden(c);
    Tally_ClearKey(&c->colKey);
    if (c->colOrder) c->colOrder = FreeBlk(u, c->colOrder);
    FreeBanner(c);
    *holder = FreeBlk(u, c);
}
