// Question group breakdowns of compare-groups figures.
#include "report/group_bd.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "questionnaire/qst_store.h"
#include "report/fig_calc.h"
#include "report/qgroup.h"
#include "report/rescale.h"
#include "report/rptlbl.h"
#include "report/rpt_util.h"
#include "report/tally.h"
#include "report/tally_item.h"

using namespace rptutil;

namespace {

// Steps through the items of a question group and gives, for each compared group, one statistic
// and the form count behind it. Tally_BeginGroupBreakdown zeroes the record, makes the component
// labels and checks that the groups match item by item; Tally_NextGroupComponent then moves to the
// next item, fills a slot per group from the project's tally cache and builds the row's label. The
// figure's mode decides whether the slots differ by group, by form select or by both. Slots count
// from 0, items from 1.
enum : uint16_t {
    kSrcBegin = 0x6D5A,
    kSrcEnd = 0x6D52,
    kSrcNext = 0x6D5C,
};

enum : int { kModeTwoSelects = 1, kModeCustom = 2 };

QGROUP* GroupOf(int n) {
    return n ? QGroup_Get(QGroup_ProjectList(), n) : nullptr;
}

int Mode(const FIG_CMPGRP* c) {
    return FigGroups_Mode(c);
}

// The group, rescale and form select compared in slot g.
QGROUP* SlotGroup(const GROUP_BREAKDOWN* bd, int g) {
    // With two selects, all slots show the same group under rescales[0] and differ only in
    // formSels[g]. Otherwise the group and rescale come from slot g, and the select too in custom
    // mode; the remaining modes share formSels[0].
    return Mode(bd->cmp) == kModeTwoSelects ? bd->group : GroupOf(bd->cmp->groups[g]);
}
int SlotRescale(const FIG_CMPGRP* c, int g) {
    return Mode(c) == kModeTwoSelects ? c->rescales[0] : c->rescales[g];
}
int SlotSelect(const FIG_CMPGRP* c, int g) {
    const int m = Mode(c);
    return m == kModeTwoSelects || m == kModeCustom ? c->formSels[g] : c->formSels[0];
}

// Item n's text, or its legend: at most 199 characters.
void ItemName(QGROUP* g, int n, int legend, char* out) {
    if (legend) {
        // Room for two characters and the closing zero.
        char l[3];
        QGroup_GetItemLegend(g, n, l, nullptr);
        std::snprintf(out, kGroupBdLabel, "%s", l);
    } else {
        const char* t = QGroup_GetItemText(g, n);
        std::snprintf(out, kGroupBdLabel, "%s", t ? t : "");
    }
}

const char* ItemLabel(QGROUP* g, int n) {
    const char* t = QGroup_GetItemText(g, n);
    return t ? t : "";
}

uint32_t AvailFirstItem(QGROUP* g, int rescale) {
    const QGROUP_ITEM* it = QGroup_GetItem(g, 1);
    if (!it) return 0;
    return Tally_GetAvailStats(Tally_ProjectCache(), it->item, rescale, nullptr, nullptr, nullptr);
}

// Returns 0 or the first problem found. The list already holds the names of the first group's
// items, and the other groups are measured against those.
int BeginChecks(GROUP_BREAKDOWN* bd, VARARRAY1* list, int useLegends) {
    const FIG_CMPGRP* c = bd->cmp;
    const int compared = FigGroups_Count(c);
    // The record has room for 16 groups, the breakdown for eight.
    if (compared > kGroupBdMax) return TP_GROUP_ITEM;
    const uint32_t want = c->stat.stats;
    if (!(AvailFirstItem(bd->group, c->rescales[0]) & want)) return 41;
    if (int p = QGroup_GetValueKind(bd->group)) return p;
    if (!QGroup_IsItemBased(bd->group)) return 57;
    // With two selects the group is compared with itself, so there is nothing to match.
    if (Mode(c) == kModeTwoSelects || compared <= 1) return 0;
    for (int g = 1; g < compared; ++g) {
        QGROUP* o = GroupOf(c->groups[g]);
        if (int p = o ? QGroup_GetValueKind(o) : 0) return p;
        if (!o || o->itemCount != bd->componentCount || !QGroup_IsItemBased(o)) return 57;
        if (!(AvailFirstItem(o, c->rescales[g]) & want)) return 41;
        for (int i = 1; i <= bd->componentCount; ++i) {
            char name[kGroupBdLabel + 1];
            ItemName(o, i, useLegends, name);
            const char* el = static_cast<const char*>(VARARRAY1::GetValPtr(list, i - 1));
            if (::strcasecmp(name, el ? el : "") != 0) return 88;
            // Names match by now, but they may be legends, so the labels behind them can still
            // differ. Two groups with legend A on "Price" and "Cost" are accepted and the row
            // reads "Price vs Cost"; with three or more groups the same difference is problem 88.
            if (::strcasecmp(ItemLabel(o, i), ItemLabel(bd->group, i)) == 0) continue;
            if (compared > 2) return 88;
            bd->flags |= GBD_TWO_LABELS;
        }
    }
    return 0;
}

void StatLabel(GROUP_BREAKDOWN* bd) {
    const uint32_t w = bd->cmp->stat.stats;
    bd->statLabel[0] = 0;
    // The first wanted statistic in this order gives the label: with both mean and top box set, it
    // is the mean's. With none of the four the label stays empty.
    for (uint32_t bit : {TS_MEAN, TS_MEDIAN, TS_TOP_BOX, TS_BOTTOM_BOX}) {
        if (!(w & bit)) continue;
        char text[kRptLblTextSize] = "";
        RptLbl_GetStatText(RptLbl_ProjectSet(), bit, bd->cmp->stat.boxes, text, 1, bd->tileLabels);
        std::snprintf(bd->statLabel, sizeof bd->statLabel, "%.200s", text);
        return;
    }
}

} // namespace

int Tally_BeginGroupBreakdown(GROUP_BREAKDOWN* bd, FIG_CMPGRP* cmp, VARARRAY1** labels,
                              int legendPrefix, int useLegends, DOCUMENT* doc,
                              uint8_t* tileLabels) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcBegin)) return TopErr(u);
    if (!bd) return Fail(u, kSrcBegin, 0xD003);
    std::memset(static_cast<void*>(bd), 0, sizeof *bd);
    bd->mu.m_pUtil = u;
    if (!cmp) return Fail(u, kSrcBegin, 0xD001);
    bd->cmp = cmp;
    bd->doc = doc;
    bd->tileLabels = tileLabels;
    if (legendPrefix) bd->flags |= GBD_LEGEND_PREFIX;
    bd->group = GroupOf(cmp->groups[0]);
    if (!bd->group || bd->group->itemCount < 1) return TP_EMPTY;
    bd->componentCount = bd->group->itemCount;

    VARARRAY1* list = labels ? *labels : nullptr;
    CreateVarArray(&list, kGroupBdLabel, bd->componentCount);
    // Handed back before the checks, so the caller has the list to free even when a problem code
    // is returned. Without a caller's pointer it serves only the checks and is freed below.
    if (labels) *labels = list;
    if (!list) return Leave(u, kSrcBegin);
    for (int i = 1; i <= bd->componentCount; ++i)
        ItemName(bd->group, i, useLegends, static_cast<char*>(VARARRAY1::GetValPtr(list, i - 1)));
    const int p = Pending(u) ? 0 : BeginChecks(bd, list, useLegends);
    if (!p && !Pending(u)) StatLabel(bd);
    if (!labels) FreeBlk(u, list);
    if (Pending(u)) return Leave(u, kSrcBegin);
    return p;
}

int Tally_NextGroupComponent(GROUP_BREAKDOWN* bd) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNext)) return TopErr(u);
    if (!bd || !bd->cmp || !bd->group) return Fail(u, kSrcNext, 0xD003);
    // Component is 0 after Begin and is raised before use, so the first call gives item 1. It
    // stays raised when a problem is returned, and a further call goes on to the next item.
    if (bd->component >= bd->componentCount) return -1;
    const int i = ++bd->component;
    const FIG_CMPGRP* c = bd->cmp;
    const int compared = FigGroups_Count(c);
    const int doc = FigCalc_DocNumber(bd->doc);
    TALLY_CACHE* cache = Tally_ProjectCache();
    QGROUP* last = bd->group;
    for (int g = 0; g < compared && g < kGroupBdMax; ++g) {
        QGROUP* grp = SlotGroup(bd, g);
        const QGROUP_ITEM* it = QGroup_GetItem(grp, i);
        if (!it || !it->item) return TP_NO_QUESTION;
        last = grp;
        // An item's own rescale goes before the one chosen for the slot.
        const int rescale = it->rescale ? it->rescale : SlotRescale(c, g);
        const int sel = SlotSelect(c, g);
        TALLY_KEY key{};
        TALLY_ENTRY* e = nullptr;
        int p = Tally_MakeFullKey(&key, it->item, rescale, nullptr, 0, 0, nullptr, 0, 0, nullptr,
                                  sel, sel, doc);
        if (!p) p = Tally_GetEntry(cache, &key, doc, &e);
        if (p) return Pending(u) ? Leave(u, kSrcNext) : p;
        bd->stats[g] = Tally_GetStat(e, c->stat.stats, c->stat.boxes, 0, 0);
        bd->counts[g] = Tally_GetStatNoBox(e, TS_TOTAL, 0, 0);
        // Both values are copied out first, so no cache entry stays held between steps or when a
        // later slot fails.
        Tally_ReleaseEntry(cache, e);
    }
    char text[2 * kGroupBdLabel + 8] = "";
    if (bd->flags & GBD_LEGEND_PREFIX) {
        char l[3];
        QGroup_GetItemLegend(last, i, l, nullptr);
        std::snprintf(text, sizeof text, "%s - ", l);
    }
    std::strncat(text, ItemLabel(bd->group, i), sizeof text - std::strlen(text) - 1);
    // The label is cut to 200 characters, prefix included, before the second one is added, and the
    // whole is cut again after it. A first label of 150 characters leaves 46 for the second once "
    // vs " has taken 4.
    text[kGroupBdLabel] = 0;
    if (bd->flags & GBD_TWO_LABELS) {
        std::strncat(text, " vs ", sizeof text - std::strlen(text) - 1);
        // The two-label flag is set only when exactly two groups are compared, so groups[1] is the
        // other one.
        std::strncat(text, ItemLabel(GroupOf(c->groups[1]), i),
                     sizeof text - std::strlen(text) - 1);
        text[kGroupBdLabel] = 0;
    }
    std::snprintf(bd->label, sizeof bd->label, "%.200s", text);
    return Pending(u) ? Leave(u, kSrcNext) : 0;
}

// Frees nothing, as Next releases its entries itself and the labels belong to the caller; it only
// passes on a pending error.
int Tally_EndGroupBreakdown() {
    MORVELL_UTIL* u = U();
    if (Pending(u)) return Leave(u, kSrcEnd);
    return 0;
}

int Tally_GroupEntryReversed(const GROUP_BREAKDOWN* bd, int n) {
    if (!bd || !bd->cmp || n < 0 || n >= kGroupBdMax || n >= FigGroups_Count(bd->cmp)) return 0;
    // Box statistics never count as reversed.
    if (!(bd->cmp->stat.stats & (TS_MEAN | TS_MEDIAN))) return 0;
    QGROUP* g = SlotGroup(bd, n);
    const QGROUP_ITEM* it = QGroup_GetItem(g, 1);
    if (!it) return 0;
    const int m = it->rescale ? it->rescale : SlotRescale(bd->cmp, n);
    const RESCALE* r = m ? Rescale_Get(Rescale_ProjectList(), m) : nullptr;
    QST_STORE* s = Qst_ProjectStore();
    const int q = ItemRef_QstNum(it->item);
    // The question's own scale is looked up only when no rescale was found, and only for a
    // question number the store holds.
    const SCALE_RCD* scale = !r && q >= 1 && q <= Qst_Count(s) ? Qst_GetScale(s, q) : nullptr;
    return Tally_RunsBestFirst(r, scale);
}
