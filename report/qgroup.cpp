/*
 * Keeps question groups as an array of records addressed by 1-based number, and inserts, replaces,
 * copies, compares and labels them. A record owns its name, items and bin blocks, and an item owns
 * its label and points, so functions either duplicate these blocks or hand them over and clear the
 * giver. Items name questions, rescales and other groups by number: QGroup_OnRenumber keeps those
 * numbers right when objects shift, and QGroup_OnItemChanged passes a change on to the groups that
 * refer to the changed object. Errors collect on the shared utility object, which is why many
 * results are read through Leave or Pending.
 */
#include "report/qgroup.h"

#include <cstdio>
#include <cstring>

#include "appstate/objkind.h"
#include "project/projchange.h"
#include "project/project.h"
#include "questionnaire/grid_autogrp.h"
#include "questionnaire/numfmt.h"
#include "questionnaire/qst_store.h"
#include "report/rpt_mgr.h"
#include "report/rescale.h"
#include "report/rpt_util.h"
#include "util/renum.h"

using namespace rptutil;

namespace {

// Codes handed to Refuse, Fail and Leave to tell which function is at work. kSrcFreeContents
// serves the freeing of both groups and items, and kSrcLabel serves all the label functions.
enum : uint16_t {
    kSrcFreeContents = 0x6215,
    kSrcInit = 0x6217,
    kSrcNewList = 0x6218,
    kSrcFreeList = 0x6219,
    kSrcDelete = 0x621A,
    kSrcInsert = 0x621B,
    kSrcCopyOut = 0x621C,
    kSrcMove = 0x621D,
    kSrcRenumber = 0x622B,
    kSrcInUse = 0x622C,
    kSrcItemChanged = 0x622D,
    kSrcCopyList = 0x6235,
    kSrcItemText = 0x6237,
    kSrcItemInit = 0x6238,
    kSrcReplace = 0x623F,
    kSrcItemCopy = 0x6241,
    kSrcCopy = 0x6243,
    kSrcRenumberOne = 0x6244,
    kSrcRefersTo = 0x6245,
    kSrcTreeText = 0x6248,
    kSrcIdentical = 0x6D8F,
    kSrcLabel = 0x6DDE,
};

// The kinds whose numbers an item can hold: a question or group in its item field, a rescale in
// its rescale field. Renumberings and changes of other kinds are ignored.
bool Told(uint32_t kind) {
    return kind == KIND_QST || kind == KIND_RESCALE || kind == KIND_QGROUP;
}

// Floats are equal when they hold the same value or the same bits (the
// empty value compares with itself).
bool SameF(float a, float b) {
    return a == b || std::memcmp(&a, &b, 4) == 0;
}

// Clears the owned pointers without freeing anything. It is for a record whose blocks belong to
// another one, after a bitwise copy or a handover; freeing both records would otherwise release
// the same blocks twice.
void ForgetBlocks(QGROUP* g) {
    g->name = nullptr;
    g->items = nullptr;
    g->binEdges = nullptr;
    g->labels = nullptr;
    g->legends = nullptr;
    g->values = nullptr;
}

// The number of output labels of a group whose bins are enabled (0 else).
int BinLabels(const QGROUP* g) {
    return (g->options & QG_BINS) ? PACKEDSTR::Count(g->labels) : 0;
}

// Compares items in order, so the same items in another order are different. The caller must
// already have found equal item counts, equal QG_TYPED_LEGENDS options and, when there are items,
// both arrays present.
bool SameItems(const QGROUP* a, const QGROUP* b, int kind) {
    MORVELL_UTIL* u = U();
    for (int k = 0; k < a->itemCount; ++k) {
        const QGROUP_ITEM& x = a->items[k];
        const QGROUP_ITEM& y = b->items[k];
        if (((x.flags ^ y.flags) & (QGI_OWN_LABEL | QGI_KIND1_MARK)) != 0) return false;
        if (x.item != y.item || x.rescale != y.rescale) return false;
        // The label counts only when the flag says it is in use; a label left behind with the flag
        // clear makes no difference.
        if ((x.flags & QGI_OWN_LABEL) && u->StrCmp(x.label, y.label) != 0) return false;
        if ((a->options & QG_TYPED_LEGENDS) && std::memcmp(x.legend, y.legend, 2) != 0)
            return false;
        // The item and rescale are known to be equal by now, so the position count of x serves for
        // both. Five positions mean 4 * (5 + 1) = 24 bytes compared.
        if (kind == QG_KIND_POINTS &&
            !SameBytes(x.points, y.points, 4 * (QGroupItem_Positions(&x) + 1)))
            return false;
        if (kind == QG_KIND_WEIGHTED &&
            (!SameF(x.weight, y.weight) || !SameF(x.lowScore, y.lowScore) ||
             !SameF(x.highScore, y.highScore)))
            return false;
    }
    return true;
}

QST_STORE* Store() {
    return static_cast<QST_STORE*>(Proj_Get()->slot[PS_QST_STORE]);
}

} // namespace

// ---- Records ----

void QGroup_Init(QGROUP* g) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcInit)) return;
    if (!g) return void(Fail(u, kSrcInit, 0xD003));
    // Pointers are wiped, not freed, so a record that still owns blocks must be freed or handed
    // over before it comes here.
    std::memset(static_cast<void*>(g), 0, sizeof *g);
    g->mu.Initialize(u);
    g->targetLow = 0.0f;
    g->targetHigh = 100.0f;
}

void QGroupItem_Init(QGROUP_ITEM* i) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcItemInit)) return;
    if (!i) return void(Fail(u, kSrcItemInit, 0xD003));
    std::memset(static_cast<void*>(i), 0, sizeof *i);
    i->mu.Initialize(u);
    // These fields start at the empty value because 0 would be taken for a real number.
    const float none = Scale_NoValue();
    for (float* f : {&i->weight, &i->lowScore, &i->highScore, &i->lowValue, &i->highValue,
                     &i->offset, &i->slope})
        *f = none;
}

void QGroupItem_FreeContents(QGROUP_ITEM* i) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFreeContents) || !i) return;
    i->label = FreeBlk(u, i->label);
    i->points = FreeBlk(u, i->points);
}

// Frees what the items own before the item array, since those blocks are reached through it.
// itemCount keeps its old value, so a record without items is known by its null items pointer, as
// QGroup_GetItem tests it.
void QGroup_FreeContents(QGROUP* g) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFreeContents)) return;
    if (!g) return void(Fail(u, kSrcFreeContents, 0xD003));
    g->name = FreeBlk(u, g->name);
    g->binEdges = FreeBlk(u, g->binEdges);
    g->labels = FreeBlk(u, g->labels);
    g->legends = FreeBlk(u, g->legends);
    g->values = FreeBlk(u, g->values);
    if (g->items) {
        for (int k = 0; k < g->itemCount; ++k)
            QGroupItem_FreeContents(&g->items[k]);
        g->items = FreeBlk(u, g->items);
    }
}

QGROUP_ITEM* QGroup_GetItem(const QGROUP* g, int n) {
    if (!g || !g->items || n < 1 || n > g->itemCount) return nullptr;
    return &g->items[n - 1];
}

// The item's own label comes first, then the name of the group it refers to, then the question's
// report label. With force set the own label is returned even when it is null. The text is
// borrowed, not a copy for the caller to free.
const char* QGroupItem_GetText(const QGROUP_ITEM* i, int force) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcItemText)) return nullptr;
    if (!i) return Fail(u, kSrcItemText, 0xD003), nullptr;
    if ((i->flags & QGI_OWN_LABEL) || force) return i->label;
    if (int g = ItemRef_GroupNum(i->item)) {
        const QGROUP* r = QGroup_Get(QGroup_ProjectList(), g);
        return r ? r->name : nullptr;
    }
    const char* text = Qst_GetRptLabel(Qst_Get(Store(), ItemRef_QstNum(i->item)), 0, 1);
    return Leave(u, kSrcItemText) ? nullptr : text;
}

// A group reference fills only group; a question reference fills only scale and rescale. Each
// output may be null, and those given are cleared first, so a target that is not found reads as
// null.
void QGroupItem_GetTargets(const QGROUP_ITEM* i, const SCALE_RCD** scale, const RESCALE** rescale,
                           const QGROUP** group) {
    if (scale) *scale = nullptr;
    if (rescale) *rescale = nullptr;
    if (group) *group = nullptr;
    if (!i) return;
    if (int g = ItemRef_GroupNum(i->item)) {
        if (group) *group = QGroup_Get(QGroup_ProjectList(), g);
        return;
    }
    if (int q = ItemRef_QstNum(i->item)) {
        if (scale && q <= Qst_Count(Store())) *scale = Qst_GetScale(Store(), q);
        if (rescale) *rescale = Rescale_Get(Rescale_ProjectList(), i->rescale);
    }
}

int QGroupItem_Copy(const QGROUP_ITEM* src, QGROUP_ITEM* dst) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcItemCopy)) return TopErr(u);
    if (!src || !dst) return Fail(u, kSrcItemCopy, 0xD003);
    // The plain fields come over with the bitwise copy, and the two duplicates below then replace
    // the pointers shared with src. Blocks that dst owned before are not freed, so dst must be
    // empty.
    std::memcpy(static_cast<void*>(dst), src, sizeof *dst);
    dst->mu.Initialize(u);
    dst->label = static_cast<char*>(DupBlk(src->label));
    dst->points = static_cast<float*>(DupBlk(src->points));
    return Leave(u, kSrcItemCopy);
}

int QGroup_Copy(const QGROUP* src, QGROUP* dst) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCopy)) return TopErr(u);
    if (!src || !dst) return Fail(u, kSrcCopy, 0xD003);
    if (src->reserved != 0) return Fail(u, kSrcCopy, 0xD011);
    std::memcpy(static_cast<void*>(dst), src, sizeof *dst);
    // The shared pointers are dropped before the first duplicate is made, so that a copy that
    // fails halfway never leaves dst pointing at blocks of src.
    ForgetBlocks(dst);
    dst->mu.Initialize(u);
    dst->name = static_cast<char*>(DupBlk(src->name));
    dst->binEdges = static_cast<float*>(DupBlk(src->binEdges));
    dst->labels = static_cast<PACKEDSTR*>(DupBlk(src->labels));
    dst->legends = static_cast<char*>(DupBlk(src->legends));
    dst->values = static_cast<float*>(DupBlk(src->values));
    const int n = src->items ? src->itemCount : 0;
    if (n > 0) {
        dst->items = AllocBlk<QGROUP_ITEM>(u, long(n) * long(sizeof(QGROUP_ITEM)));
        if (dst->items) {
            // Zeroed because the loop stops at the first error while itemCount already has its
            // full value. QGroup_FreeContents can then walk all the items and meets null pointers
            // in those not reached.
            std::memset(static_cast<void*>(dst->items), 0, size_t(n) * sizeof(QGROUP_ITEM));
            for (int k = 0; k < n && !Pending(u); ++k)
                QGroupItem_Copy(&src->items[k], &dst->items[k]);
        }
    }
    return Leave(u, kSrcCopy);
}

// Compares only what has a meaning for the kind of group: grid and options for QG_KIND_SCALES,
// bins for the kinds from points to sheet, targets for weighted groups. A difference in a field
// that the kind does not use is passed over.
bool QGroup_IsIdentical(const QGROUP* a, const QGROUP* b) {
    if (!a || !b) return !a && !b;
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcIdentical)) return false;
    const int kind = QGroup_Kind(a);
    if (u->StrCmp(a->name, b->name) != 0 || kind != QGroup_Kind(b) ||
        a->itemCount != b->itemCount || ((a->options ^ b->options) & QG_TYPED_LEGENDS))
        return false;
    const uint32_t diff = a->options ^ b->options;
    if (kind == QG_KIND_SCALES) {
        if (a->grid != b->grid || (a->grid != 0 && (diff & QG_OPT_10)) || (diff & QG_OPT_9))
            return false;
    } else if (kind >= QG_KIND_POINTS && kind <= QG_KIND_SHEET) {
        const int n = BinLabels(a);
        if (n != BinLabels(b) || (diff & (QG_MIN_ANSWERED | QG_BINS))) return false;
        if (kind == QG_KIND_WEIGHTED &&
            ((diff & QG_MISSING) || !SameF(a->targetLow, b->targetLow) ||
             !SameF(a->targetHigh, b->targetHigh)))
            return false;
        // The label count n gives the size of the other bin blocks: n = 5 compares 3 edges (12
        // bytes), 5 two-byte legends (10 bytes) and 5 values (20 bytes).
        if (n != 0 &&
            ((diff & (QG_BIN_VALUES | QG_DIRECTION)) ||
             !SameBytes(a->binEdges, b->binEdges, 4 * (n - 2)) ||
             !SameBytes(a->legends, b->legends, 2 * n) || !SameBytes(a->values, b->values, 4 * n) ||
             !PACKEDSTR::IsEqual(a->labels, b->labels)))
            return false;
    }
    // Reached only when everything above matched; these records are then reported with 0xD011
    // rather than called equal.
    if (kind == QG_KIND_SHEET || a->reserved != 0 || b->reserved != 0)
        return Fail(u, kSrcIdentical, 0xD011), false;
    if (a->itemCount > 0 && (!a->items || !b->items)) return !a->items && !b->items;
    return SameItems(a, b, kind);
}

// Looks only at the group's own items. If group 1 holds group 2 and group 2 holds question 7,
// asking group 1 about question 7 gives 0.
int QGroup_RefersTo(const QGROUP* g, uint32_t kind, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRefersTo)) return 0;
    if (!g || !g->items || n <= 0) return 0;
    for (int k = 0; k < g->itemCount; ++k) {
        const QGROUP_ITEM& i = g->items[k];
        if (kind == KIND_RESCALE ? i.rescale == n : ItemRef_Is(kind, &i.item, n)) return 1;
    }
    return 0;
}

// Returns 1 when an item was dropped or lost its rescale, 0 when numbers merely shifted or an
// error is pending. changed is the wider signal, passed on to the renumbering calls and also set
// when items go.
int QGroup_RenumberRefs(QGROUP* g, uint32_t kind, int from, int to, int* changed) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRenumberOne)) return 0;
    if (!g || !g->items || from == to || !Told(kind)) return 0;
    int reported = 0, kept = 0;
    for (int k = 0; k < g->itemCount; ++k) {
        QGROUP_ITEM& i = g->items[k];
        bool drop = false;
        if (kind == KIND_RESCALE) {
            if (i.rescale > 0) {
                short v = i.rescale;
                RenumberAnItem(&v, from, to, changed);
                // An item whose rescale was deleted stays in the group, without a rescale; only a
                // deleted question or group removes the item itself.
                if (v == 0) reported = 1;
                i.rescale = v;
            }
        } else {
            // Tested before renumbering, so that only an item that named something of this kind
            // can be dropped. An item that was already 0, or names the other kind, stays.
            const bool named =
                kind == KIND_QST ? ItemRef_QstNum(i.item) != 0 : ItemRef_GroupNum(i.item) != 0;
            if (named) {
                ItemRef_Renumber(kind, &i.item, from, to, changed);
                drop = i.item == 0;
            }
        }
        if (drop) {
            QGroupItem_FreeContents(&i);
            reported = 1;
            continue;
        }
        // Closes the gap left by dropped items. Of items A, B and C with B dropped, C moves from
        // index 2 to index 1 and kept ends at 2.
        if (kept != k) std::memcpy(static_cast<void*>(&g->items[kept]), &i, sizeof i);
        ++kept;
    }
    if (kept != g->itemCount) {
        // The slots left over still hold bitwise copies of pointers that moved down or were freed.
        // Zeroing them leaves each block with one owner.
        std::memset(static_cast<void*>(&g->items[kept]), 0,
                    size_t(g->itemCount - kept) * sizeof(QGROUP_ITEM));
        g->itemCount = int16_t(kept);
        if (changed) *changed = 1;
    }
    return Leave(u, kSrcRenumberOne) ? 0 : reported;
}

// ---- The list ----

QGROUP_LIST* QGroup_ProjectList() {
    // The slot is cast only when the manager registered for it is this one; otherwise its contents
    // could be of another type. Callers may pass the null result straight to QGroup_Get.
    PROJECT* p = Proj_Get();
    if (!p || Proj_GetManagerOps(PS_QGROUPS) != &QGroup_MgrOps) return nullptr;
    return static_cast<QGROUP_LIST*>(p->slot[PS_QGROUPS]);
}

// *out is written only on success, so after a failure it keeps what the caller had in it.
int QGroup_NewList(QGROUP_LIST** out) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNewList)) return TopErr(u);
    if (!out) return Fail(u, kSrcNewList, 0xD002);
    auto* l = AllocBlk<QGROUP_LIST>(u, long(sizeof(QGROUP_LIST)));
    if (!l) return Leave(u, kSrcNewList);
    std::memset(static_cast<void*>(l), 0, sizeof *l);
    l->mu.Initialize(u);
    *out = l;
    return 0;
}

void QGroup_FreeList(QGROUP_LIST** holder) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFreeList)) return;
    if (!holder) return void(Fail(u, kSrcFreeList, 0xD002));
    QGROUP_LIST* l = *holder;
    if (!l) return;
    if (l->recs) {
        for (int k = 0; k < l->count; ++k)
            QGroup_FreeContents(&l->recs[k]);
        l->recs = FreeBlk(u, l->recs);
    }
    *holder = FreeBlk(u, l);
}

QGROUP* QGroup_Get(const QGROUP_LIST* list, int n) {
    if (!list || !list->recs || n < 1 || n > list->count) return nullptr;
    return &list->recs[n - 1];
}

// Works from the address, not the contents: a pointer to the third record gives 3, while a copy of
// that record held elsewhere gives 0.
int QGroup_NumberOf(const QGROUP_LIST* list, const QGROUP* g) {
    if (!list || !list->recs || !g || g < list->recs || g >= list->recs + list->count) return 0;
    return int(g - list->recs) + 1;
}

// Takes over the blocks of rec. On success rec is left without them and the list's record owns
// them; when ListInsert returns 0, rec keeps them and the caller must still free them.
int QGroup_Insert(QGROUP_LIST* list, QGROUP* rec, int position, int quiet) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcInsert)) return 0;
    if (!list || !rec) return Fail(u, kSrcInsert, 0xD003), 0;
    rec->options &= ~QG_REFRESHED;
    int at = ListInsert(list, rec, position, kQGroupMax, kSrcInsert, KIND_QGROUP, 1);
    if (!at) return 0;
    ForgetBlocks(rec);
    // Tells the holders of group numbers to make room: after an insertion at 3, a reference to
    // group 3 has to become 4. With quiet set this is left to the caller.
    if (!quiet) Proj_RenumberItems(KIND_QGROUP, 0, at);
    return Leave(u, kSrcInsert) ? 0 : at;
}

int QGroup_Delete(QGROUP_LIST* list, int n, int quiet) {
    return ListDelete(list, n, kSrcDelete, KIND_QGROUP, QGroup_FreeContents, quiet);
}

int QGroup_DeleteCmd(QGROUP_LIST* list, int n) {
    return QGroup_Delete(list, n, 0);
}

int QGroup_Move(QGROUP_LIST* list, int a, int b) {
    return ListMove(list, a, b, kSrcMove, KIND_QGROUP);
}

// Moves the contents of rec into place n and leaves rec freshly initialised, so the caller has
// nothing to free after success. rec must not be record n itself or share blocks with it, because
// the old contents are freed first.
int QGroup_Replace(QGROUP_LIST* list, QGROUP* rec, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcReplace)) return TopErr(u);
    if (!list || !rec) return Fail(u, kSrcReplace, 0xD003);
    QGROUP* g = QGroup_Get(list, n);
    if (!g) return Fail(u, kSrcReplace, 0xD005);
    QGroup_FreeContents(g);
    if (Pending(u)) return Leave(u, kSrcReplace);
    std::memcpy(static_cast<void*>(g), rec, sizeof *g);
    g->mu.Initialize(u);
    g->options &= ~QG_REFRESHED;
    QGroup_Init(rec);
    // Sent last, when the new record is complete and rec no longer shares its blocks, since
    // receivers may read the group at once.
    Proj_NotifyItemChanged(KIND_QGROUP, n);
    return Leave(u, kSrcReplace);
}

// dst gets blocks of its own, to be freed with QGroup_FreeContents. What it held before is
// overwritten without being freed.
int QGroup_CopyOut(const QGROUP_LIST* list, QGROUP* dst, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCopyOut)) return TopErr(u);
    if (!list || !dst) return Fail(u, kSrcCopyOut, 0xD003);
    const QGROUP* g = QGroup_Get(list, n);
    if (!g) return Fail(u, kSrcCopyOut, 0xD005);
    QGroup_Copy(g, dst);
    return Leave(u, kSrcCopyOut);
}

int QGroup_CopyList(const QGROUP_LIST* list, QGROUP_LIST** out) {
    return ListCopy(list, out, QGroup_NewList, QGroup_FreeList, kSrcCopyList,
                    [](const QGROUP* from, QGROUP* to) { QGroup_Copy(from, to); });
}

int QGroup_OnRenumber(QGROUP_LIST* list, uint32_t kind, int from, int to, int* changed) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRenumber)) return TopErr(u);
    if (!list || from == to || !Told(kind)) return 0;
    // Notices go out only for groups that lost an item or a rescale. A group whose references just
    // took new numbers still tabulates the same objects and needs none.
    for (int n = 1; n <= list->count && !Pending(u); ++n)
        if (QGroup_RenumberRefs(&list->recs[n - 1], kind, from, to, changed))
            Proj_NotifyItemChanged(KIND_QGROUP, n);
    return Leave(u, kSrcRenumber);
}

int QGroup_OnItemChanged(QGROUP_LIST* list, uint32_t kind, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcItemChanged)) return TopErr(u);
    if (!list || n <= 0 || !Told(kind)) return 0;
    for (int k = 1; k <= list->count && !Pending(u); ++k) {
        // A changed group is not told about itself, even if one of its items refers to it.
        if (kind == KIND_QGROUP && k == n) continue;
        QGROUP* g = &list->recs[k - 1];
        // Groups whose bit is already clear are skipped, which ends the chain. If groups 1 and 2
        // use each other and a question in group 1 changes, group 1 is told, its notice reaches
        // group 2, and the notice of group 2 finds group 1 already clear.
        if (!(g->options & QG_REFRESHED) || !QGroup_RefersTo(g, kind, n)) continue;
        // The bit goes before the notice, so that groups using each other
        // are told once.
        g->options &= ~QG_REFRESHED;
        // A group made for a grid keeps QG_CONVERTED; only a group with grid 0 loses it.
        if (g->grid == 0) g->options &= ~QG_CONVERTED;
        Proj_NotifyItemChanged(KIND_QGROUP, k);
    }
    return Leave(u, kSrcItemChanged);
}

// Stops at the first group that refers to the object. 0 also comes back when the call is refused
// or an error is pending, so it proves the object unused only when no error stands.
int QGroup_IsUsed(const QGROUP_LIST* list, uint32_t kind, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcInUse)) return 0;
    if (!list || n <= 0 || !Told(kind)) return 0;
    for (int k = 0; k < list->count; ++k)
        if (QGroup_RefersTo(&list->recs[k], kind, n)) return 1;
    return Leave(u, kSrcInUse), 0;
}

// ---- Labels and the object tree ----

namespace {

// The label's leading part into buf (length bytes); false after a report.
bool LabelPrefix(const QGROUP_LIST* list, int n, char* buf, int length) {
    MORVELL_UTIL* u = U();
    const QGROUP* g = QGroup_Get(list, n);
    if (!g) return Fail(u, kSrcLabel, 0xD005), false;
    if (g->grid == 0) {
        std::snprintf(buf, size_t(length), "G%d: ", n);
        return true;
    }
    GRID_RCD* grid = Qst_GridSlot(Store(), g->grid);
    if (!grid || !(grid->flags & GRID_F_IN_USE)) return Fail(u, kSrcLabel, 0xD011), false;
    // A grid with fewer than two columns needs no column in the label. Otherwise the columns are
    // searched for the one whose automatic group is n: group 4 on column 3 of grid 2 gives "G4
    // [Auto on grid 2-C3]: ".
    if (grid->cols < 2) {
        std::snprintf(buf, size_t(length), "G%d [Auto on grid %d]: ", n, g->grid);
        return true;
    }
    for (int c = 1; c <= grid->cols; ++c) {
        if (Grid_GetColAutoGroup(grid, c) == n) {
            std::snprintf(buf, size_t(length), "G%d [Auto on grid %d-C%d]: ", n, g->grid, c);
            return true;
        }
    }
    // No column of the grid claims this group, so group and grid disagree and no label is made.
    return Fail(u, kSrcLabel, 0xD011), false;
}

} // namespace

// length is the size of buf in bytes and must be at least 5. A failure after the buffer checks
// leaves an empty string, never half a label.
int QGroup_GetLabel(const QGROUP_LIST* list, int n, char* buf, int length) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcLabel)) return TopErr(u);
    if (!buf) return Fail(u, kSrcLabel, 0xD001);
    if (length <= 4) return Fail(u, kSrcLabel, 0xD005);
    buf[0] = 0;
    if (!list) return Fail(u, kSrcLabel, 0xD003);
    if (!LabelPrefix(list, n, buf, length)) return buf[0] = 0, TopErr(u);
    char plain[kQGroupNameMax + 1] = "";
    const char* name = QGroup_Get(list, n)->name;
    if (name) u->PtcToAnsi(plain, name, kQGroupNameMax);
    // The limit covers prefix and name together, so a long prefix leaves less room for the name;
    // one byte is kept for the terminating zero.
    u->StrCatEllipsis(buf, plain, length - 1);
    return Leave(u, kSrcLabel);
}

void QGroup_GetPickLabel(const QGROUP_LIST* list, int n, char* out, int nameLen) {
    if (!out) return;
    out[0] = 0;
    char prefix[64];
    if (!list || nameLen < 0 || Refuse(U(), kSrcLabel)) return;
    if (!LabelPrefix(list, n, prefix, int(sizeof prefix))) return;
    // The label gets room for the prefix, nameLen characters and the terminating zero, but no more
    // than the nameLen + 30 bytes of out. With nameLen 20, the prefix "G12: " gives 5 + 20 + 1 =
    // 26; a prefix of 30 characters would need 51 and is held to 50, at the cost of the name.
    const int room = int(std::strlen(prefix)) + nameLen + 1;
    QGroup_GetLabel(list, n, out, room < nameLen + 30 ? room : nameLen + 30);
}

void QGroup_GetTreeText(const QGROUP_LIST* list, int n, char* out) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcTreeText)) return;
    if (!out) return void(Fail(u, kSrcTreeText, 0xD001));
    out[0] = 0;
    if (!list) return void(Fail(u, kSrcTreeText, 0xD003));
    // A number past the count stands for the tree's extra line that offers a new group; it is not
    // an error.
    if (n > list->count) return void(u->StrCpy(out, "Add New Question Group"));
    // out must hold at least 1001 bytes, the size passed on here.
    QGroup_GetLabel(list, n, out, 1001);
    Leave(u, kSrcTreeText);
}
