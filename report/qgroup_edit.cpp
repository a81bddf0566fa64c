// The question group sheet's edit state: the working copy, the offered list,
// the item editor, the output-bin editor and the run of the sheet.
#include "report/qgroup_edit.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "appstate/objkind.h"
#include "platform/ui/seam.h"
#include "platform/ui/types.h"
#include "project/doclist.h"
#include "project/docops.h"
#include "project/undo.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale_list.h"
#include "report/anslist.h"
#include "report/rpt_util.h"
#include "util/hook_call.h"

using namespace rptutil;

namespace {

// These codes are passed with an error code to Refuse, Fail, Leave and Report, so that a failure
// can be traced to the routine that raised it.
enum : uint16_t {
    kSrcBegin = 0x6227,
    kSrcRunSheet = 0x6228,
    kSrcCommit = 0x6229,
    kSrcEnd = 0x622A,
    kSrcOfferBuild = 0x6D92,
    kSrcOfferFree = 0x6D93,
    kSrcEntryInit = 0x6D94,
    kSrcLoadItems = 0x6D95,
    kSrcStoreItems = 0x6D96,
    kSrcFreeItems = 0x6D97,
    kSrcRemoveItem = 0x6D98,
    kSrcAddItem = 0x6D99,
    kSrcFreeBins = 0x6D9A,
    kSrcLoadBins = 0x6D9B,
    kSrcDeleteBin = 0x6D9C,
    kSrcAddBin = 0x6D9D,
    kSrcStoreBins = 0x6D9E,
};

// Null until QGroup_SetSheet installs the sheet's function; QGroup_RunSheet tests it before it
// begins an edit.
QGROUP_SHEET_FN gSheet = nullptr;

// Marks a bin edge or bin value as absent. The lowest bin and the no-answer entry have no lower
// edge and carry this instead.
float Empty() {
    return Tally_EmptyValue();
}

// Formatted text as plain text, at most max characters.
std::string Plain(const char* text, int max) {
    std::string s;
    if (!text) return s;
    char buf[kQGrpTextMax + 8] = "";
    // The conversion is held to kQGrpTextMax characters whatever max asks for, because buf is
    // sized for that length.
    U()->PtcToAnsi(buf, text, std::min(max, kQGrpTextMax));
    return buf;
}

// prefix and the text, cut with an ellipsis to max characters.
char* PrefixedText(const char* prefix, const char* text, int max) {
    char buf[kQGrpOfferLabelMax * 2 + 40];
    std::snprintf(buf, sizeof buf, "%s", prefix);
    const std::string plain = Plain(text, kQGrpTextMax);
    U()->StrCatEllipsis(buf, plain.c_str(), max);
    // The text gets a block of its own, which QGroup_OfferFree releases with the entry.
    return DupStr(U(), buf);
}

const char* QstText(int q) {
    return Qst_GetRptLabel(Qst_Get(Qst_ProjectStore(), q), 0, 1);
}

// Makes room for count entries but leaves b->count and the contents of added entries to the
// caller. After a failed allocation b->entries keeps its old pointer, so that QGroup_BinFree still
// has it to release.
QGRP_BIN_ENTRY* GrowBins(MORVELL_UTIL* u, QGRP_BIN_EDIT* b, int count) {
    auto* e = b->entries ? ReSizeBlk(u, b->entries, long(sizeof(QGRP_BIN_ENTRY)) * count)
                         : AllocBlk<QGRP_BIN_ENTRY>(u, long(sizeof(QGRP_BIN_ENTRY)) * count);
    if (e) b->entries = e;
    return e;
}

// Runs after an edge was added or removed, because a bin's generated text quotes its own edge and
// the edge of the bin above it. Bins flagged kQGrpBinTyped keep the user's wording.
void RelabelBins(QGRP_BIN_EDIT* b) {
    for (int i = 0; i + 1 < b->count; ++i)
        if (!(b->entries[i].flags & kQGrpBinTyped)) QGroup_BinLabel(b, i, b->entries[i].label);
    if (b->count >= 1) QGroup_BinLabel(b, b->count - 1, b->entries[b->count - 1].label);
}

// The failure exit of QGroup_EditBegin: reports the top error, then releases whatever was built so
// far. The error is set aside during the release because the callers still return TopErr
// afterwards.
void EditFail(MORVELL_UTIL* u, QGROUP_LIST* list, RPT_EDIT_SET** set, QGRP_ITEM_EDIT* items,
              QGRP_OFFER_LIST* offer, QGRP_BIN_EDIT* bins) {
    Report(u, kSrcBegin, TopErr(u));
    ErrAside aside;
    QGroup_EditEnd(list, set, items, offer, bins);
}

} // namespace

// ---- the offered list ----

int QGroup_OfferBuild(QGRP_OFFER_LIST* offer, int edited) {
    // Question q goes to entry q - 1 and group g to entry questions + g - 1, a layout
    // QGroup_OfferIndexOf computes with. The order array holds a second sequence of entry indexes:
    // questions by scale number, then the groups.
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcOfferBuild)) return TopErr(u);
    if (!offer) return Fail(u, kSrcOfferBuild, 0xD003);
    QST_STORE* s = Qst_ProjectStore();
    const QGROUP_LIST* list = QGroup_ProjectList();
    const int questions = s ? Qst_Count(s) : 0;
    const int groups = list ? list->count : 0;
    offer->count = questions + groups;
    // At least one element is requested, so that a project without questions and groups still gets
    // blocks and a null pointer means a failure.
    offer->entries =
        AllocBlk<QGRP_OFFER_ENTRY>(u, long(sizeof(QGRP_OFFER_ENTRY)) * std::max(offer->count, 1));
    offer->order = AllocBlk<int16_t>(u, 2L * std::max(offer->count, 1));
    if (!offer->entries || !offer->order) return Leave(u, kSrcOfferBuild);
    // Zeroed entries have null texts, no flags and position 0, which stands for an object that is
    // not among the group's items.
    std::memset(static_cast<void*>(offer->entries), 0,
                sizeof(QGRP_OFFER_ENTRY) * size_t(std::max(offer->count, 1)));
    int maxScale = 0;
    for (int q = 1; q <= questions; ++q) {
        QGRP_OFFER_ENTRY& e = offer->entries[q - 1];
        e.item = ITEM_REF(q);
        char prefix[24];
        std::snprintf(prefix, sizeof prefix, "Q%d: ", q);
        e.label = PrefixedText(prefix, QstText(q), kQGrpOfferLabelMax);
        const QST_RCD* r = Qst_Get(s, q);
        e.scale = r ? r->scale : 0;
        // The store needs no null test here: the loop runs only when questions is above 0, and
        // that takes a store.
        const SCALE_RCD* sc = s->scales ? Scale_GetRecord(s->scales, e.scale) : nullptr;
        std::snprintf(prefix, sizeof prefix, "S%d: ", e.scale);
        e.scaleText = PrefixedText(prefix, sc ? sc->name : nullptr, kQGrpOfferLabelMax);
        maxScale = std::max<int>(maxScale, e.scale);
    }
    // One pass per scale number keeps the questions of a scale together in question order.
    // Questions 1 to 3 with scales 2, 1 and 2 give the order 1, 0, 2.
    int at = 0;
    for (int sc = 0; sc <= maxScale; ++sc)
        for (int q = 1; q <= questions; ++q)
            if (offer->entries[q - 1].scale == sc) offer->order[at++] = int16_t(q - 1);
    for (int g = 1; g <= groups; ++g) {
        QGRP_OFFER_ENTRY& e = offer->entries[questions + g - 1];
        e.item = ITEM_REF(ITEM_REF_QGROUP | g);
        char prefix[24];
        std::snprintf(prefix, sizeof prefix, "G%d: ", g);
        e.label = PrefixedText(prefix, QGroup_Get(list, g)->name, kQGrpOfferLabelMax);
        e.scaleText = DupStr(u, "n/a");
        // The edited group and every group that leads back to it.
        if (edited) {
            // The probe stands for the edited group holding this one item, and k = 0 confines the
            // walk to it. A new group or a copy comes with edited 0 and skips the test, as it has
            // no number in the list yet.
            QGRP_EDIT_ENTRY probe;
            QGroup_EditEntryInit(&probe);
            probe.item.item = e.item;
            const QGRP_ITEM_EDIT one{1, &probe, int16_t(edited)};
            if (QGroup_FindLoop(list, edited, &one, 0)) e.flags |= kQGrpOfferLoops;
        }
        offer->order[at++] = int16_t(questions + g - 1);
    }
    return Leave(u, kSrcOfferBuild);
}

// Pointers and count are reset as they are released, because QGroup_EditEnd can run twice for one
// sheet.
void QGroup_OfferFree(QGRP_OFFER_LIST* offer) {
    MORVELL_UTIL* u = U();
    if (!offer) return;
    ErrAside aside;
    for (int i = 0; offer->entries && i < offer->count; ++i) {
        offer->entries[i].label = FreeBlk(u, offer->entries[i].label);
        offer->entries[i].scaleText = FreeBlk(u, offer->entries[i].scaleText);
    }
    offer->entries = FreeBlk(u, offer->entries);
    offer->order = FreeBlk(u, offer->order);
    offer->count = 0;
}

// Inverts the layout of QGroup_OfferBuild: with 5 questions, group 2 is at 5 + 2 - 1 = 6. The
// question count is read afresh, so it must still be the one the list was built with. A reference
// to nothing, or one beyond the list, gives -1.
int QGroup_OfferIndexOf(const QGRP_OFFER_LIST* offer, ITEM_REF ref) {
    if (!offer) return -1;
    const int questions = Qst_Count(Qst_ProjectStore());
    int k = -1;
    if (int g = ItemRef_GroupNum(ref))
        k = questions + g - 1;
    else if (int q = ItemRef_QstNum(ref); q && !(ref & ITEM_REF_KINDS))
        k = q - 1;
    return k >= 0 && k < offer->count ? k : -1;
}

// ---- the item editor ----

void QGroup_EditEntryInit(QGRP_EDIT_ENTRY* e) {
    if (!e) return;
    // Clears the fields around the item too (text, points, offered), which QGroupItem_Init does
    // not receive.
    std::memset(static_cast<void*>(e), 0, sizeof *e);
    QGroupItem_Init(&e->item);
}

void QGroup_EditEntryFree(QGRP_EDIT_ENTRY* e) {
    if (!e) return;
    ErrAside aside;
    QGroupItem_FreeContents(&e->item);
}

// out must hold kQGrpTextMax + 1 characters; a null entry gives an empty text.
void QGroup_EditEntryText(const QGRP_EDIT_ENTRY* e, char* out) {
    if (!out) return;
    out[0] = 0;
    if (e) std::snprintf(out, kQGrpTextMax + 1, "%s", Plain(e->text, kQGrpTextMax).c_str());
}

// The contents go before the block, since an entry's item may own a block of point values.
void QGroup_EditFreeItems(QGRP_ITEM_EDIT* items) {
    MORVELL_UTIL* u = U();
    if (!items) return;
    ErrAside aside;
    for (int i = 0; items->entries && i < items->count; ++i)
        QGroup_EditEntryFree(&items->entries[i]);
    items->entries = FreeBlk(u, items->entries);
    items->count = 0;
}

// Moves the items out of g into the editor instead of copying them, and records in the offered
// list where each one stands. Afterwards g has no items until QGroup_EditStoreItems gives them
// back.
int QGroup_EditLoadItems(QGRP_ITEM_EDIT* items, QGROUP* g, QGRP_OFFER_LIST* offer) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcLoadItems)) return TopErr(u);
    if (!items || !g) return Fail(u, kSrcLoadItems, 0xD003);
    items->count = 0;
    items->entries = AllocBlk<QGRP_EDIT_ENTRY>(u, long(sizeof(QGRP_EDIT_ENTRY)) *
                                                      std::max<int>(g->itemCount, 1));
    if (!items->entries) return Leave(u, kSrcLoadItems);
    for (int i = 0; i < g->itemCount; ++i) {
        QGROUP_ITEM* it = &g->items[i];
        const int k = QGroup_OfferIndexOf(offer, it->item);
        // An item whose question or group is not offered is dropped, so items->count can end below
        // the group's item count. With a null offer the index is -1 as well, which keeps the code
        // below from using it.
        if (k < 0) {
            QGroupItem_FreeContents(it);
            continue;
        }
        QGRP_EDIT_ENTRY& e = items->entries[items->count];
        QGroup_EditEntryInit(&e);
        // The text has to be fetched while the item still has its label; the label block is
        // released below, once e.text holds the copy.
        const char* text = QGroupItem_GetText(it, 0);
        std::snprintf(e.text, sizeof e.text, "%.*s", kQGrpTextMax, text ? text : "");
        // This plain copy hands the point values to the entry. That is why g->items is later freed
        // as a bare block, without freeing the contents of its items.
        std::memcpy(static_cast<void*>(&e.item), it, sizeof *it);
        e.item.label = FreeBlk(u, it->label);
        // Point values run from position 0 to the last position, so an item with 5 positions has 6
        // of them.
        e.points = int16_t(it->points ? QGroupItem_Positions(it) + 1 : 0);
        e.offered = int16_t(k);
        offer->entries[k].position = int16_t(++items->count);
    }
    g->items = FreeBlk(u, g->items);
    g->itemCount = 0;
    return Leave(u, kSrcLoadItems);
}

// Moves the items back into g and leaves the editor empty. It frees g->items as a bare block, so
// the items there must own nothing, which holds after QGroup_EditLoadItems.
int QGroup_EditStoreItems(QGRP_ITEM_EDIT* items, QGROUP* g) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcStoreItems)) return TopErr(u);
    if (!items || !g) return Fail(u, kSrcStoreItems, 0xD003);
    g->items = FreeBlk(u, g->items);
    g->itemCount = int16_t(items->count);
    if (items->count > 0) {
        g->items = AllocBlk<QGROUP_ITEM>(u, long(sizeof(QGROUP_ITEM)) * items->count);
        if (!g->items) return Leave(u, kSrcStoreItems);
    }
    for (int i = 0; i < items->count; ++i) {
        QGRP_EDIT_ENTRY& e = items->entries[i];
        QGROUP_ITEM& it = g->items[i];
        std::memcpy(static_cast<void*>(&it), &e.item, sizeof it);
        // Point values belong to the point-scores kind; if the group now has another kind, they
        // are released here.
        if (QGroup_Kind(g) != QG_KIND_POINTS) it.points = FreeBlk(u, it.points);
        it.label = (it.flags & QGI_OWN_LABEL) ? DupStr(u, e.text) : nullptr;
        // The block now belongs to the item in g or is already freed, so the entry must not keep a
        // pointer to it.
        e.item.points = nullptr;
    }
    items->entries = FreeBlk(u, items->entries);
    items->count = 0;
    return Leave(u, kSrcStoreItems);
}

// Appends offered entry k, counted from 0, and returns the new item's place counted from 1. The
// result is 0 when nothing was added, be it after an error or after the message about a loop.
int QGroup_EditAddItem(QGRP_ITEM_EDIT* items, int k, QGRP_OFFER_LIST* offer, pui::Wnd* window) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcAddItem)) return 0;
    if (!items || !offer) return Fail(u, kSrcAddItem, 0xD003), 0;
    if (k < 0 || k >= offer->count) return Fail(u, kSrcAddItem, 0xD005), 0;
    QGRP_OFFER_ENTRY& o = offer->entries[k];
    // QGroup_OfferBuild has already walked the references and set this flag, so no walk is needed
    // here.
    if (o.flags & kQGrpOfferLoops) {
        char msg[400];
        std::snprintf(msg, sizeof msg,
                      "Cannot use %s in this group because it would refer to itself directly or "
                      "indirectly.",
                      o.label ? o.label : "");
        pui::MessageBox(window, msg, "Groups", pui::kMbOk);
        return 0;
    }
    // Positions and the group's item count are 16-bit, which makes 32767 the largest number of
    // items.
    if (items->count >= 32767) return Fail(u, kSrcAddItem, 0xD005), 0;
    auto* grown = items->entries ? ReSizeBlk(u, items->entries,
                                             long(sizeof(QGRP_EDIT_ENTRY)) * (items->count + 1))
                                 : AllocBlk<QGRP_EDIT_ENTRY>(u, long(sizeof(QGRP_EDIT_ENTRY)));
    if (!grown) return Leave(u, kSrcAddItem), 0;
    items->entries = grown;
    QGRP_EDIT_ENTRY& e = items->entries[items->count];
    QGroup_EditEntryInit(&e);
    e.offered = int16_t(k);
    e.item.item = o.item;
    const int g = ItemRef_GroupNum(o.item);
    const QGROUP* rg = g ? QGroup_Get(QGroup_ProjectList(), g) : nullptr;
    const char* text = g ? (rg ? rg->name : nullptr) : QstText(ItemRef_QstNum(o.item));
    std::snprintf(e.text, sizeof e.text, "%.*s", kQGrpTextMax, text ? text : "");
    o.position = int16_t(++items->count);
    return Leave(u, kSrcAddItem) ? 0 : items->count;
}

// b counts from 1, as the offered entries' positions do, so item b is at entries[b - 1].
int QGroup_EditRemoveItem(QGRP_ITEM_EDIT* items, int b, QGRP_OFFER_LIST* offer) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRemoveItem)) return TopErr(u);
    if (!items) return Fail(u, kSrcRemoveItem, 0xD003);
    if (b < 1 || b > items->count) return Fail(u, kSrcRemoveItem, 0xD005);
    QGroup_EditEntryFree(&items->entries[b - 1]);
    // The later entries close the gap and the block keeps its size; for the last item zero bytes
    // are moved.
    std::memmove(static_cast<void*>(&items->entries[b - 1]), &items->entries[b],
                 sizeof(QGRP_EDIT_ENTRY) * size_t(items->count - b));
    --items->count;
    // The offered entries must follow the shift. With objects at places 1, 2 and 3, removing item
    // 2 leaves them at 1, 0 and 2.
    for (int i = 0; offer && i < offer->count; ++i) {
        int16_t& p = offer->entries[i].position;
        if (p == b)
            p = 0;
        else if (p > b)
            --p;
    }
    return Leave(u, kSrcRemoveItem);
}

// ---- the bin editor ----

void QGroup_BinInit(QGRP_BIN_ENTRY* e) {
    if (!e) return;
    // Zero would be a real edge or value, so both numbers are set to the empty value after the
    // clearing.
    std::memset(static_cast<void*>(e), 0, sizeof *e);
    e->edge = Empty();
    e->value = Empty();
}

void QGroup_BinFree(QGRP_BIN_EDIT* bins) {
    if (!bins) return;
    ErrAside aside;
    bins->entries = FreeBlk(U(), bins->entries);
    bins->count = 0;
}

// Writes the generated text of entry i; out must hold kQGrpTextMax + 1 characters. Edges 10 and 20
// give "Below 10", "From 10 to Below 20", "At or Above 20" and, for the last entry, "No Answer".
void QGroup_BinLabel(const QGRP_BIN_EDIT* b, int i, char* out) {
    if (!out) return;
    out[0] = 0;
    if (!b || i < 0 || i >= b->count) return;
    const int c = b->count;
    const int size = kQGrpTextMax + 1;
    // This test comes first because an editor without bins has a single entry, and the next branch
    // would read entries[1].
    if (i == c - 1)
        std::snprintf(out, size, "No Answer");
    else if (i == 0)
        std::snprintf(out, size, "Below %g", double(b->entries[1].edge));
    else if (i == c - 2)
        std::snprintf(out, size, "At or Above %g", double(b->entries[i].edge));
    else
        std::snprintf(out, size, "From %g to Below %g", double(b->entries[i].edge),
                      double(b->entries[i + 1].edge));
}

// Compares as plain text, so a label that differs from the generated one in formatting alone still
// counts as generated. QGroup_BinLoad uses this to tell which labels were typed.
int QGroup_BinLabelIsAuto(const QGRP_BIN_EDIT* b, int i) {
    if (!b || i < 0 || i >= b->count) return 0;
    char gen[kQGrpTextMax + 4];
    QGroup_BinLabel(b, i, gen);
    return Plain(b->entries[i].label, kQGrpTextMax) == gen ? 1 : 0;
}

// Moves the group's bin blocks into the editor, where the bins stand in ascending order and no
// answer comes last. An editor without bins holds the no-answer entry alone.
int QGroup_BinLoad(QGRP_BIN_EDIT* b, QGROUP* g) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcLoadBins)) return TopErr(u);
    if (!b || !g) return Fail(u, kSrcLoadBins, 0xD003);
    // The label count includes output 0, so 3 labels mean two bins, the fewest that an edge can
    // produce. With fewer, the bin options are cleared and the group is edited as one without
    // bins.
    const int d = PACKEDSTR::Count(g->labels);
    const bool bins = (g->options & QG_BINS) && d >= 3;
    if (!bins) g->options &= ~QG_BINS;
    b->flags =
        uint16_t((b->flags & ~kQGrpAutoLegends) | (bins && g->legends ? 0 : kQGrpAutoLegends));
    int bv = int((g->options & QG_BIN_VALUES) >> 3);
    if (!bins || (bv == 3 && !g->values)) {
        g->options &= ~QG_BIN_VALUES;
        bv = 0;
    }
    const int c = bins ? d : 1;
    b->count = 0;
    b->entries = nullptr;
    if (!GrowBins(u, b, c)) return Leave(u, kSrcLoadBins);
    b->count = int16_t(c);
    for (int i = 0; i < c; ++i)
        QGroup_BinInit(&b->entries[i]);
    // The sizes count elements, and the loop below checks against them: where a block is too
    // short, the entry keeps its initial values.
    const long edges = Size(u, g->binEdges) / 4;
    const long legends = Size(u, g->legends) / 2;
    const long values = Size(u, g->values) / 4;
    for (int i = 0; i < c; ++i) {
        // Output 0 goes to the last entry and output i to entry i - 1. With c = 4, output 2 goes
        // to entries[1] with binEdges[0], and output 3 to entries[2] with binEdges[1].
        QGRP_BIN_ENTRY& e = b->entries[i == 0 ? c - 1 : i - 1];
        if (i >= 2 && i - 2 < edges) e.edge = g->binEdges[i - 2];
        if (i < legends) std::memcpy(e.legend, g->legends + 2 * i, 2);
        if (i < values) e.value = g->values[i];
    }
    for (int i = 0; i < c; ++i) {
        QGRP_BIN_ENTRY& e = b->entries[i == 0 ? c - 1 : i - 1];
        if (bins) {
            const char* t = PACKEDSTR::GetStr(g->labels, i);
            std::snprintf(e.label, sizeof e.label, "%.*s", kQGrpTextMax, t ? t : "");
        }
    }
    // This needs a pass of its own after the edges and labels are in place, because the generated
    // text of a bin also quotes the edge of the next entry.
    for (int i = 0; i < c; ++i) {
        if (!bins) QGroup_BinLabel(b, i, b->entries[i].label);
        if (!QGroup_BinLabelIsAuto(b, i)) b->entries[i].flags |= kQGrpBinTyped;
    }
    // The editor now holds all of this, and QGroup_BinStore allocates new blocks from it.
    g->binEdges = FreeBlk(u, g->binEdges);
    g->labels = FreeBlk(u, g->labels);
    g->legends = FreeBlk(u, g->legends);
    g->values = FreeBlk(u, g->values);
    return Leave(u, kSrcLoadBins);
}

// The reverse of QGroup_BinLoad: rebuilds the blocks with output 0 first, then frees the editor's
// entries.
int QGroup_BinStore(QGRP_BIN_EDIT* b, QGROUP* g) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcStoreBins)) return TopErr(u);
    if (!b || !g) return Fail(u, kSrcStoreBins, 0xD003);
    g->binEdges = FreeBlk(u, g->binEdges);
    g->labels = FreeBlk(u, g->labels);
    g->legends = FreeBlk(u, g->legends);
    g->values = FreeBlk(u, g->values);
    const int c = b->count;
    if ((g->options & QG_BINS) && c > 2) {
        std::vector<const char*> texts;
        for (int i = 0; i < c; ++i)
            texts.push_back(b->entries[i == 0 ? c - 1 : i - 1].label);
        PACKEDSTR* labels = nullptr;
        Create(&labels, c, int(sizeof(const char*)), texts.data());
        g->labels = labels;
        // Of c entries one is no answer and the lowest bin has no edge, which leaves c - 2 edges.
        // With c = 4 they come from entries 1 and 2.
        g->binEdges = AllocBlk<float>(u, 4L * (c - 2));
        for (int i = 2; g->binEdges && i < c; ++i)
            g->binEdges[i - 2] = b->entries[i - 1].edge;
        // A group without a legend block has automatic legends; QGroup_BinLoad reads the null
        // pointer back that way.
        if (!(b->flags & kQGrpAutoLegends)) {
            g->legends = AllocBlk<char>(u, 2L * c);
            for (int i = 0; g->legends && i < c; ++i)
                std::memcpy(g->legends + 2 * i, b->entries[i == 0 ? c - 1 : i - 1].legend, 2);
        }
        // Numbers are stored for custom values (3) only.
        if (((g->options & QG_BIN_VALUES) >> 3) == 3) {
            g->values = AllocBlk<float>(u, 4L * c);
            for (int i = 0; g->values && i < c; ++i)
                g->values[i] = b->entries[i == 0 ? c - 1 : i - 1].value;
        }
    } else {
        g->options &= ~QG_BINS;
    }
    QGroup_BinFree(b);
    return Leave(u, kSrcStoreBins);
}

// Adds x as a lower edge, which splits the bin that contains it. An edge already present is not
// added twice; its index is returned. A failure gives -1 and leaves the count unchanged.
int QGroup_BinAdd(QGRP_BIN_EDIT* b, float x) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcAddBin)) return -1;
    if (!b) return Fail(u, kSrcAddBin, 0xD003), -1;
    // x == x is false for a NaN, which has no place in the ascending order that the search below
    // depends on.
    if (Tally_IsEmptyValue(x) || !(x == x)) return Fail(u, kSrcAddBin, 0xD005), -1;
    if (b->count <= 1) {
        // The no-answer entry is saved before its slot becomes the lowest bin, so that its legend
        // and value carry over to the new last slot.
        QGRP_BIN_ENTRY none;
        if (b->count == 1) {
            none = b->entries[0];
        } else {
            QGroup_BinInit(&none);
        }
        if (!GrowBins(u, b, 3)) return Leave(u, kSrcAddBin), -1;
        QGroup_BinInit(&b->entries[0]);
        QGroup_BinInit(&b->entries[1]);
        b->entries[1].edge = x;
        b->entries[2] = none;
        b->count = 3;
        RelabelBins(b);
        return 0;
    }
    // Finds the slot that keeps the edges ascending. With edges 10, 20 and 30 in entries 1 to 3,
    // adding 25 stops at 30 with i = 3, and 30 and no answer move up one. An x above all edges
    // takes the no-answer slot, so that entry stays last.
    int i = 1;
    for (int j = 1; j <= b->count - 2; ++j) {
        const float e = b->entries[j].edge;
        if (e == x) return i;
        if (e > x) break;
        ++i;
    }
    if (!GrowBins(u, b, b->count + 1)) return Leave(u, kSrcAddBin), -1;
    std::memmove(static_cast<void*>(&b->entries[i + 1]), &b->entries[i],
                 sizeof(QGRP_BIN_ENTRY) * size_t(b->count - i));
    QGroup_BinInit(&b->entries[i]);
    b->entries[i].edge = x;
    ++b->count;
    RelabelBins(b);
    return i;
}

// Deletes bin n, counted from 1 and found at entries[n - 1]. The no-answer entry is out of range
// for n, so it cannot be deleted.
int QGroup_BinDelete(QGRP_BIN_EDIT* b, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcDeleteBin)) return TopErr(u);
    if (!b) return Fail(u, kSrcDeleteBin, 0xD003);
    if (n < 1 || n > b->count - 1) return Fail(u, kSrcDeleteBin, 0xD005);
    // Of two bins one would remain, with no edge to cut at, so the editor falls back to the
    // no-answer entry alone.
    if (b->count == 3) {
        b->entries[0] = b->entries[2];
        b->count = 1;
        RelabelBins(b);
        return 0;
    }
    std::memmove(static_cast<void*>(&b->entries[n - 1]), &b->entries[n],
                 sizeof(QGRP_BIN_ENTRY) * size_t(b->count - n));
    --b->count;
    // The lowest bin has no lower edge. With edges 10 and 20, deleting bin 1 moves edge 10 to the
    // front, where it is cleared, and leaves "Below 20" and "At or Above 20".
    if (n == 1) b->entries[0].edge = Empty();
    RelabelBins(b);
    return 0;
}

// ---- the edit state ----

void QGroup_EditEnd(QGROUP_LIST*, RPT_EDIT_SET** set, QGRP_ITEM_EDIT* items, QGRP_OFFER_LIST* offer,
                    QGRP_BIN_EDIT* bins) {
    // Releases the whole edit state, after success as after failure. Blocks that the list took
    // over are no longer in the working record, so only the rest is freed. A second call finds the
    // set null and the editors empty.
    MORVELL_UTIL* u = U();
    ErrAside aside;
    if (set && *set) {
        if (auto* g = static_cast<QGROUP*>((*set)->work)) {
            QGroup_FreeContents(g);
            (*set)->work = FreeBlk(u, g);
        }
        *set = FreeBlk(u, *set);
    }
    QGroup_EditFreeItems(items);
    QGroup_OfferFree(offer);
    QGroup_BinFree(bins);
}

// Prepares a new group (mode 1), an edit of group n (2) or a copy of it (5). A number outside the
// list turns the mode into 1, and the caller sees that through mode. On failure the partial state
// is already released.
int QGroup_EditBegin(QGROUP_LIST* list, RPT_EDIT_SET** set, QGRP_ITEM_EDIT* items,
                     QGRP_OFFER_LIST* offer, QGRP_BIN_EDIT* bins, int* mode, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcBegin)) return TopErr(u);
    if (!set) return Fail(u, kSrcBegin, 0xD002);
    if (!list || !items || !offer || !bins || !mode) return Fail(u, kSrcBegin, 0xD003);
    if (*mode != 1 && *mode != 2 && *mode != 5) return Fail(u, kSrcBegin, 0xD005);
    // The three structures are cleared before anything can fail, because the failure exit frees
    // whatever they point to.
    std::memset(static_cast<void*>(items), 0, sizeof *items);
    std::memset(static_cast<void*>(offer), 0, sizeof *offer);
    std::memset(static_cast<void*>(bins), 0, sizeof *bins);
    *set = AllocBlk<RPT_EDIT_SET>(u, sizeof(RPT_EDIT_SET));
    if (!*set) return EditFail(u, list, set, items, offer, bins), TopErr(u);
    std::memset(static_cast<void*>(*set), 0, sizeof **set);
    (*set)->mu.Initialize(u);
    (*set)->objKind = OBJ_QGROUP;
    auto* g = AllocBlk<QGROUP>(u, sizeof(QGROUP));
    if (!g) return EditFail(u, list, set, items, offer, bins), TopErr(u);
    QGroup_Init(g);
    (*set)->work = g;
    if (n < 1 || n > list->count || *mode == 1) {
        *mode = 1;
        (*set)->target = int16_t(list->count + 1);
        (*set)->flags |= kRptEditNew;
    } else {
        (*set)->target = int16_t(n);
        QGroup_CopyOut(list, g, n);
        if (*mode == 5) {
            // The grid number marks an automatic group; the copy is an ordinary one and drops it.
            g->grid = 0;
            // The new name is made from the old one, so the old block can be freed only after
            // this.
            char* name = CopyOfName(g->name);
            g->name = FreeBlk(u, g->name);
            g->name = name;
            (*set)->flags |= kRptEditNew;
            (*set)->target = int16_t(list->count + 1);
        }
    }
    // The offered list must exist before the items are loaded, since items that are not found in
    // it are dropped.
    if (!Pending(u)) QGroup_OfferBuild(offer, *mode == 2 ? n : 0);
    if (!Pending(u)) QGroup_EditLoadItems(items, g, offer);
    items->group = int16_t(*mode == 2 ? n : 0);
    if (!Pending(u)) QGroup_BinLoad(bins, g);
    g->options &= ~QG_REFRESHED;
    if (Pending(u)) return EditFail(u, list, set, items, offer, bins), TopErr(u);
    return 0;
}

// Puts the edited content back into the working record, hands that to the list and returns the
// group's number, or 0 on failure. Given an edit set, it ends the edit in either case, so the
// sheet cannot go on with the same state after a failed commit.
int QGroup_EditCommit(QGROUP_LIST* list, RPT_EDIT_SET** set, QGRP_ITEM_EDIT* items,
                      QGRP_OFFER_LIST* offer, QGRP_BIN_EDIT* bins) {
    MORVELL_UTIL* u = U();
    int number = 0;
    if (Refuse(u, kSrcCommit)) {
        QGroup_EditEnd(list, set, items, offer, bins);
        return 0;
    }
    if (!set || !*set) return Fail(u, kSrcCommit, 0xD002), 0;
    if (!list) {
        Fail(u, kSrcCommit, 0xD003);
        QGroup_EditEnd(list, set, items, offer, bins);
        return 0;
    }
    if ((*set)->objKind != OBJ_QGROUP || !(*set)->work) {
        Fail(u, kSrcCommit, 0xD011);
        QGroup_EditEnd(list, set, items, offer, bins);
        return 0;
    }
    QGROUP* g = static_cast<QGROUP*>((*set)->work);
    g->options &= ~(QG_REFRESHED | QG_CONVERTED);
    QGroup_EditStoreItems(items, g);
    QGroup_BinStore(bins, g);
    if (!Pending(u)) {
        // A new group or a copy is inserted at its target, one past the count at the start of the
        // edit; an edited group is replaced under its own number, which keeps references to it
        // valid.
        if ((*set)->flags & kRptEditNew)
            number = QGroup_Insert(list, g, (*set)->target, 0);
        else if (QGroup_Replace(list, g, (*set)->target) == 0)
            number = (*set)->target;
    }
    if (QGROUP* stored = QGroup_Get(list, number)) QGroup_Refresh(stored, nullptr, nullptr, 0);
    if (Pending(u)) {
        Report(u, kSrcCommit, TopErr(u));
        number = 0;
    }
    QGroup_EditEnd(list, set, items, offer, bins);
    return number;
}

// ---- the sheet ----

void QGroup_SetSheet(QGROUP_SHEET_FN run) {
    gSheet = run;
}

// The undo step is pushed before the commit changes the list. The commit clears ctx->set, so a
// second call returns 0 without doing anything.
int QGroup_SheetAccept(QGROUP_SHEET_CTX* ctx) {
    if (!ctx || !ctx->set) return 0;
    if (UNDO_STACK* undo = Undo_GetStack())
        Undo_Push(undo, ctx->mode == 1   ? "Group Insert"
                        : ctx->mode == 2 ? "Group Edit"
                                         : "Group Copy");
    ctx->saved = QGroup_EditCommit(ctx->list, &ctx->set, &ctx->items, &ctx->offer, &ctx->bins);
    return ctx->saved;
}

int QGroup_RunSheet(pui::Wnd* parent, const char* caption, int mode, int n) {
    MORVELL_UTIL* u = U();
    if (Pending(u)) return 0;
    // The sheet is the dialogs' (start-up installs it): none is a fault, which
    // reports before an edit begins.
    if (!gSheet) {
        Hook_ReportMissing(kSrcRunSheet);
        return 0;
    }
    QGROUP_SHEET_CTX ctx{};
    ctx.parent = parent;
    ctx.caption = caption;
    ctx.mode = mode;
    ctx.list = QGroup_ProjectList();
    if (!ctx.list ||
        QGroup_EditBegin(ctx.list, &ctx.set, &ctx.items, &ctx.offer, &ctx.bins, &ctx.mode, n) != 0)
        return 0;
    // The limit is tested after QGroup_EditBegin because that call may have turned the mode into
    // 1. Editing an existing group adds nothing and skips the test.
    if (ctx.mode != 2 && App_CheckObjLimit(parent, OBJ_QGROUP, nullptr, nullptr)) {
        QGroup_EditEnd(ctx.list, &ctx.set, &ctx.items, &ctx.offer, &ctx.bins);
        return 0;
    }
    DOC_LIST* docs = App_DocList();
    const int level = docs ? Proj_BeginUpdate(docs) : 0;
    const int result = Hook_Call(kSrcRunSheet, gSheet, &ctx);
    if (docs) Proj_EndUpdate(docs, level, parent, 1);
    // After a cancelled sheet this frees the working copy; after an accepted one the commit has
    // already done so and little is left to do.
    QGroup_EditEnd(ctx.list, &ctx.set, &ctx.items, &ctx.offer, &ctx.bins);
    // A number is returned only when the sheet closed with OK and the commit stored the group.
    return result == pui::kIdOk && ctx.saved > 0 ? ctx.saved : 0;
}
