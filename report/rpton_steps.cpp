// The step calculation of Report On: the columns of the stepping banner, as
// a figure crosstabbed by that banner would show them. Each crosstab item
// gives one step per cell of its tally (empty cells hidden unless the item
// shows empty crosstabs, a no-answer column last when the item asks for
// one); a filter-only item gives one step; a question group used as crosstab
// gives one step per group item (and the whole group under banner flag
// 0x800).
#include <cstdio>
#include <cstring>
#include <new>

#include "report/banner.h"
#include "report/qgroup.h"
#include "report/rescale.h"
#include "report/rpt_util.h"
#include "report/rptlbl.h"
#include "report/rpton_int.h"
#include "project/doc.h"

using namespace rptutil;

namespace {

enum : uint16_t { kFlagRptOn = 1u << 12 };

void SetLabel(FIG_CALC* c, const char* text) {
    std::snprintf(c->headTexts[0], sizeof c->headTexts[0], "%s", text ? text : "");
    c->headPresent = 1;
    c->headCount = 1;
}

// A rescale number that the project list does not resolve becomes 0, no rescale; passed on as it
// is, it would make Tally_GetEntry refuse the key.
int RescaleOf(int n) {
    return n > 0 && Rescale_Get(Rescale_ProjectList(), n) ? n : 0;
}

// Cells count from 1, so cell 10 is bit 2 of byte 1, and bit 0 of byte 0 stays unused. No bitmap
// means that no cell is hidden.
bool Hidden(const FIG_CALC* c, int cell) {
    return c->hidden && (c->hidden[cell / 8] & (1u << (cell % 8)));
}

// The special positions of a part's last columns: no answer (with item
// flag 0x8), then Other, then not applicable.
uint16_t PartPosition(int column, int size, int outputs, bool noAnswer, bool other, bool na) {
    // The tests run from the last column inwards. With size 7, a no-answer column, Other and not
    // applicable, outputs is 6: column 7 gives 0xFFFF, 6 gives 0xFFFE, 5 gives 0xFFFD and 4 stays
    // 4. Without Other, not applicable moves up to column 6.
    if (noAnswer && column == size) return 0xFFFF;
    if (other && column == outputs) return 0xFFFE;
    if (na && column == outputs - (other ? 1 : 0)) return 0xFFFD;
    return uint16_t(column);
}

// Sets up banner item n (mode 1) and counts its visible cells.
int SetupItem(FIG_CALC* c, int n, int doc) {
    MORVELL_UTIL* u = U();
    const BANNER_ITEM* it = Banner_GetItem(c->banner, n);
    if (!it) return 45;
    c->curItem = int16_t(n);
    c->itemKind = int16_t(BannerItem_Kind(it));
    // The bitmap and the low flag bits describe the item set up before this one; left in place
    // they would hide cells or mark special columns of the wrong item.
    c->hidden = FreeBlk(u, c->hidden);
    c->flags &= kFlagRptOn;
    c->part1Size = c->part2Size = 1;
    c->part1Col = c->part2Row = 0;
    Tally_ClearKey(&c->colKey);
    const int kind = c->itemKind;
    if (kind == BANNER_KIND_FILTER || kind == BANNER_KIND_GROUP) {
        Tally_MakeXtabKey(&c->colKey, 0, 0, nullptr, 0, 0, nullptr, it->formSel, doc);
        c->colKey.options |= 1;
        c->itemCols[n - 1] = 1;
        return 0;
    }
    if (kind != BANNER_KIND_2D && kind != BANNER_KIND_3D) return 45;
    if (!it->part1 || (kind == BANNER_KIND_3D && !it->part2)) return TP_XTAB_MISSING;
    const bool threeWay = kind == BANNER_KIND_3D;
    int rc = Tally_MakeXtabKey(&c->colKey, it->part1, RescaleOf(it->rescale1), &it->bins1,
                               threeWay ? it->part2 : 0, RescaleOf(it->rescale2), &it->bins2,
                               it->formSel, doc);
    if (rc) return rc;
    c->colKey.options |= 1;
    // selA keeps the item's own filter, while selB takes the selection of the banner's sort item,
    // so the cells of each crosstab item are counted under the same selB.
    c->colKey.selB = c->colSel;
    TALLY_CACHE* cache = Tally_ProjectCache();
    if (!cache) return Fail(u, 0xD10A, 0xD011), 0;
    TALLY_ENTRY* e = nullptr;
    rc = Tally_GetEntry(cache, &c->colKey, doc, &e);
    // Tally_GetEntry leaves an entry pinned only when it delivers one, so this exit has nothing to
    // release. From here on every path must reach the release below.
    if (rc || !e) return rc;
    const bool noAnswer = (it->flags & BNI_NO_ANSWERS) != 0;
    int p1 = e->rows, p2 = threeWay ? e->cols : 1;
    if (p1 == 0 || p2 == 0) rc = 46;
    if (!rc) {
        if (noAnswer) {
            ++p1;
            if (threeWay) ++p2;
        }
        c->part1Size = uint16_t(p1);
        c->part2Size = uint16_t(p2);
        if (e->flags & TALLY_ROW_OTHER) c->flags |= 1u << 0;
        if (e->flags & TALLY_COL_OTHER) c->flags |= 1u << 1;
        if (e->flags & TALLY_ROW_NA) c->flags |= 1u << 2;
        if (e->flags & TALLY_COL_NA) c->flags |= 1u << 3;
        int visible = p1 * p2;
        if (!(it->flags & BNI_SHOW_EMPTY)) {
            // One bit more than there are cells, since bit 0 is unused: 8 cells need (8 + 8) / 8 =
            // 2 bytes, because cell 8 is bit 0 of byte 1.
            c->hidden = AllocBlk<uint8_t>(u, (p1 * p2 + 8) / 8);
            if (!c->hidden) rc = Leave(u, 0xD10A);
            if (c->hidden) std::memset(c->hidden, 0, size_t((p1 * p2 + 8) / 8));
            visible = 0;
            for (int r = 1; !rc && r <= p2; ++r)
                for (int col = 1; col <= p1; ++col) {
                    const int colPos = threeWay ? r : 0;
                    float count = 0;
                    if (noAnswer && col == p1) {
                        count = Tally_GetStatNoBox(e, TS_TOTAL, colPos, 0) -
                                Tally_GetStatNoBox(e, TS_ANSWERED, colPos, 0);
                    } else if (!(noAnswer && threeWay && r == p2)) {
                        Tally_GetRowPct(e, col, colPos, 0, 0, &count, nullptr);
                    }
                    // Cells run through part 1 first: with p1 = 4, row 2 and column 3 make cell 7.
                    // NextCell undoes the same numbering, so the two must change together.
                    const int cell = (r - 1) * p1 + col;
                    if (count < 0.5f)
                        c->hidden[cell / 8] |= uint8_t(1u << (cell % 8));
                    else
                        ++visible;
                }
            if (!rc && visible == 0) rc = TP_EMPTY;
        }
        if (!rc && visible > 500) rc = 65;
        c->itemCols[n - 1] = int16_t(visible);
    }
    Tally_ReleaseEntry(cache, e);
    if (!rc && Pending(u)) rc = Leave(u, 0xD10A);
    return rc;
}

// The label of the current cell of a crosstab item.
void CellLabel(FIG_CALC* c, int doc) {
    TALLY_CACHE* cache = Tally_ProjectCache();
    TALLY_ENTRY* e = nullptr;
    if (!cache || Tally_GetEntry(cache, &c->colKey, doc, &e) || !e) {
        SetLabel(c, "");
        return;
    }
    // The text must be copied before the release, which may free the entry's label blocks. A
    // no-answer column gets an empty heading.
    SetLabel(c, c->part1Pos == 0xFFFF ? nullptr
                                      : Tally_GetOutputLabel(e, c->part1Pos, 1, doc, nullptr));
    Tally_ReleaseEntry(cache, e);
}

// Moves to the next visible cell of the current item; false when used up.
bool NextCell(FIG_CALC* c) {
    const int p1 = c->part1Size, p2 = c->part2Size;
    // Column 0 means before the first cell. With p1 = 3, column 3 of row 1 is cell 3; cell 4 then
    // becomes column 1 of row 2. When no visible cell is left, the position stays unchanged.
    int cell = c->part1Col == 0 ? 0 : (c->part2Row - 1) * p1 + c->part1Col;
    while (++cell <= p1 * p2) {
        if (Hidden(c, cell)) continue;
        c->part1Col = uint16_t((cell - 1) % p1 + 1);
        c->part2Row = uint16_t((cell - 1) / p1 + 1);
        return true;
    }
    return false;
}

int ItemStep(FIG_CALC* c, int doc) {
    const BANNER_ITEM* it = Banner_GetItem(c->banner, c->curItem);
    const int kind = c->itemKind;
    if (kind == BANNER_KIND_FILTER) {
        // The header text wins; then the overall text, for an item with no selection in a banner
        // that has the flag; then the text of the filter itself.
        const char* label = Banner_GetHeaderLabel(c->banner, 4, c->curItem, nullptr, nullptr);
        if ((!label || !*label) && it->formSel == 0 && (c->banner->flags & BANNER_OVERALL)) {
            static char overall[kRptLblTextSize];
            RptLbl_GetText(RptLbl_ProjectSet(), 7, overall, 1, nullptr);
            label = overall;
        }
        if ((!label || !*label) && it->formSel != 0)
            label =
                Banner_GetFilterLabel(c->banner, c->curItem, nullptr, nullptr, 0, nullptr, nullptr);
        SetLabel(c, label);
        return 0;
    }
    // Positions as the tally entry's cells expect them.
    const bool noAnswer = (it->flags & BNI_NO_ANSWERS) != 0;
    const int outputs1 = c->part1Size - (noAnswer ? 1 : 0);
    c->part1Pos =
        PartPosition(c->part1Col, c->part1Size, outputs1, noAnswer, c->flags & 1, c->flags & 4);
    c->part2Pos = 0;
    if (kind == BANNER_KIND_3D) {
        const int outputs2 = c->part2Size - (noAnswer ? 1 : 0);
        c->part2Pos =
            PartPosition(c->part2Row, c->part2Size, outputs2, noAnswer, c->flags & 2, c->flags & 8);
    }
    CellLabel(c, doc);
    return 0;
}

int DocNumber(const FIG_CALC* c) {
    return c->doc ? c->doc->owner : 0;
}

} // namespace

// Sets up the items once merely to count their steps, then rewinds; RptOn_NextStep sets each up
// again as it reaches it. Once the record is allocated, *out holds it even when a problem code is
// returned, and the caller must free it with RptOn_FreeStepCalc. Misuse returns 0 with the error
// left pending.
int RptOn_NewStepCalc(FIG_CALC** out, BANNER* b, DOCUMENT* d, int doc) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, 0xD10A)) return 0;
    if (!out) return Fail(u, 0xD10A, 0xD002), 0;
    *out = nullptr;
    if (!b || !d) return Fail(u, 0xD10A, 0xD001), 0;
    if (Banner_Count(b) == 0) return Fail(u, 0xD10A, 0xD005), 0;
    // The record holds pointers of natural alignment, which the heap's 4-byte
    // blocks do not give: it lives in ordinary memory.
    auto* c = new (std::nothrow) FIG_CALC{};
    if (!c) return Fail(u, 0xD10A, MVERR_NO_MEMORY), 0;
    c->mu.Initialize(u);
    c->mode = FIGCALC_BANNER;
    c->banner = b;
    c->doc = d;
    c->flags = kFlagRptOn;
    *out = c;
    const int n = Banner_Count(b);
    const int sortOn = b->sortOn >= 1 && b->sortOn <= n ? b->sortOn : 1;
    Tally_SelFromNumber(&c->colSel, b->items[sortOn - 1].formSel, doc);
    int rc = 0;
    int total = 0;
    for (int i = 1; i <= n && !rc; ++i) {
        const BANNER_ITEM* it = Banner_GetItem(b, i);
        if (BannerItem_Kind(it) == BANNER_KIND_GROUP) {
            // A group used as crosstab: its items are the columns.
            QGROUP* g = QGroup_Get(QGroup_ProjectList(), ItemRef_GroupNum(it->part1));
            c->mode = FIGCALC_GROUP_COLUMNS;
            c->group = g;
            c->groupNum = int16_t(g ? ItemRef_GroupNum(it->part1) : 0);
            c->curItem = int16_t(i);
            c->itemKind = BANNER_KIND_GROUP;
            // Assigned, not added: a group item replaces the count of the items before it and ends
            // the loop. A group of 5 items under the whole-group flag gives 6 steps.
            total = (g ? g->itemCount : 0) + ((b->flags & BANNER_WHOLE_GROUP) ? 1 : 0);
            if (total == 0) rc = TP_EMPTY;
            break;
        }
        rc = SetupItem(c, i, doc);
        if (!rc) total += c->itemCols[i - 1];
    }
    // The columns of the items set up before a problem still count.
    c->colCount = uint16_t(total);
    if (!rc && total > 500) rc = 65;
    // Rewound: before the first column.
    c->curCol = 0;
    // Item 0 makes the first RptOn_NextStep set up item 1. The group mode keeps curItem, since its
    // steps read the banner item through it.
    if (c->mode == FIGCALC_BANNER) {
        c->curItem = 0;
        c->part1Col = 0;
        c->hidden = FreeBlk(u, c->hidden);
        Tally_ClearKey(&c->colKey);
    }
    if (!rc && Pending(u)) rc = Leave(u, 0xD10A);
    return rc;
}

// Returns -1 after the last step, 0 for a step or a pending error, and otherwise a problem code.
// The position advances before the work, so a step that fails is used up.
int RptOn_NextStep(FIG_CALC* c) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, 0xD10A)) return 0;
    if (!c) return Fail(u, 0xD10A, 0xD003), 0;
    if (c->curCol >= c->colCount) return -1;
    ++c->curCol;
    const int doc = DocNumber(c);
    if (c->mode == FIGCALC_GROUP_COLUMNS) {
        const int k = c->curCol;
        const bool whole = c->group && k > c->group->itemCount;
        c->part1Col = uint16_t(k);
        c->part1Pos = uint16_t(k);
        const BANNER_ITEM* it = Banner_GetItem(c->banner, c->curItem);
        if (k == 1) {
            Tally_ClearKey(&c->colKey);
            Tally_MakeXtabKey(&c->colKey, 0, 0, nullptr, 0, 0, nullptr, it ? it->formSel : 0, doc);
            c->colKey.options |= 1;
        }
        SetLabel(c, whole ? ItemRef_GetText(&it->part1) : QGroup_GetItemText(c->group, k));
        return 0;
    }
    // With items of 3 and 1 visible cells, steps 1 to 3 stay in item 1; at step 4 NextCell finds
    // nothing more and item 2 is set up.
    if (c->curItem == 0 || !NextCell(c)) {
        const int rc = SetupItem(c, c->curItem + 1, doc);
        if (rc) return rc;
        if (!NextCell(c)) return Fail(u, 0xD10A, 0xD011), 0;
    }
    const int rc = ItemStep(c, doc);
    if (!rc && Pending(u)) return Leave(u, 0xD10A), 0;
    return rc;
}

void RptOn_FreeStepCalc(FIG_CALC** holder) {
    if (!holder || !*holder) return;
    MORVELL_UTIL* u = U();
    FIG_CALC* c = *holder;
    // The bitmap comes from the utility heap and the record from new, so each goes back its own
    // way. Banner, document and group are borrowed and stay.
    c->hidden = FreeBlk(u, c->hidden);
    delete c;
    *holder = nullptr;
}
