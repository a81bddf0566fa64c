// The tally cache: the project's manager of computed tallies, its keys,
// requests, use stamps, eviction and the broadcasts that trim it.
#include "report/tally.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "answers/formsel.h"
#include "project/docops.h"
#include "project/projchange.h"
#include "project/project.h"
#include "project/projutil.h"
#include "project/undo.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale_list.h"
#include "report/anslist.h"
#include "report/qgroup.h"
#include "report/rescale.h"
#include "util/packedstr.h"
#include "util/renum.h"
#include "report/rpton.h"

using namespace projutil;

namespace {

constexpr uint16_t kSrcNewCache = 0x6701;
constexpr uint16_t kSrcCopyCache = 0x6702;
constexpr uint16_t kSrcGetEntry = 0x6703;
constexpr uint16_t kSrcInsert = 0x6704;
constexpr uint16_t kSrcSort = 0x6705;
constexpr uint16_t kSrcRenumber = 0x6706;
constexpr uint16_t kSrcItemChanged = 0x6707;
constexpr uint16_t kSrcCopyEntry = 0x6708;

MORVELL_UTIL* U() {
    return MORVELL_UTIL::Registered();
}

// A change of the cache's content: the next undo snapshot copies the cache.
// The cache is never written, so its changes do not mark the project
// changed (a save empties it, and that must not leave the project unsaved).
void CacheChanged() {
    if (UNDO_STACK* s = Undo_GetStack()) Undo_MarkChanged(s, KIND_TALLY);
}

void FreeBlock(MORVELL_UTIL* u, void* b) {
    if (b) u->ShoFree(&b);
}

// Frees the entry, or, while it is pinned, leaves it to its release.
void Discard(MORVELL_UTIL* u, TALLY_ENTRY* e) {
    // The caller has to clear the slot that held the entry. A pinned entry is then left to its
    // holder, and detached tells Tally_ReleaseEntry to free the structure as well as the blocks.
    if (e->pins) {
        e->detached = 1;
        return;
    }
    Tally_ClearEntry(e, 0);
    u->ShoFree(&e);
}

// Row 0 is free to serve as the mark because Tally_GetEntry refuses to create an entry for a key
// without a row item.
bool Dropped(const TALLY_ENTRY* e) {
    return e->key.row == 0;
}

// Takes the content but leaves the structure in its slot until Tally_SortCache compacts the array.
// The changed key breaks the search order, so the caller must Unsort the cache.
void Drop(TALLY_ENTRY* e) {
    if (e->pins) {
        // The holder keeps its blocks until it releases the entry.
        e->key.row = 0;
        e->key.rowRescale = 0;
        return;
    }
    Tally_ClearEntry(e, 0);
}

// The flag stands for three things at once: ordered keys, no empty or dropped slots, and a
// totalSize summed at the last sort. Clearing it makes the next Tally_SortCache restore them.
void Unsort(TALLY_CACHE* c) {
    c->flags &= uint16_t(~TALLY_CACHE_SORTED);
}

// The cache's array as a range of entries.
TALLY_SLOT* Begin(TALLY_CACHE* c) {
    return c->entries;
}
TALLY_SLOT* End(TALLY_CACHE* c) {
    return c->entries ? c->entries + c->count : nullptr;
}

bool RescaleExists(int n) {
    return Rescale_Get(Rescale_ProjectList(), n) != nullptr;
}

// A slot's references: a rescale must exist; a question without rescale
// must exist with an existing scale. Groups and empty slots pass.
bool SlotSound(ITEM_REF item, int rescale) {
    MORVELL_UTIL* u = U();
    if (rescale) {
        const RESCALE_LIST* l = Rescale_ProjectList();
        return l && rescale >= 1 && rescale <= l->count && RescaleExists(rescale);
    }
    const int q = ItemRef_QstNum(item);
    if (!q) return true;
    QST_STORE* s = Qst_ProjectStore();
    if (!s || q > Qst_Count(s)) return false;
    const QST_RCD* r = s->qsts[q - 1].rcd;
    const bool ok = r && s->scales && r->scale >= 1 && r->scale <= s->scales->count;
    return ok && !Pending(u);
}

// Renumbers a 16-bit number in place; a number taken to 0 drops.
void RenumberNum(int16_t* v, int from, int to, int* changed, bool* dropped) {
    if (*v == 0) return;
    short s = *v;
    int c = 0;
    RenumberAnItem(&s, from, to, &c);
    if (c) {
        *changed = 1;
        if (s == 0) *dropped = true;
        *v = s;
    }
}

void RenumberItemRef(ITEM_REF* r, bool group, int from, int to, int* changed, bool* dropped) {
    const bool isGroup = (*r & ITEM_REF_KINDS) == ITEM_REF_QGROUP;
    // Questions carry no kind bits and groups carry theirs, so question 5 and group 5 are told
    // apart before the number is touched. A reference of another kind is left alone.
    if (*r == 0 || isGroup != group || (!group && (*r & ITEM_REF_KINDS))) return;
    int16_t n = int16_t(*r & ITEM_REF_NUMBER);
    RenumberNum(&n, from, to, changed, dropped);
    *r = ITEM_REF((group ? ITEM_REF_QGROUP : 0) | (n & ITEM_REF_NUMBER));
}

// A word holds its kind in bits 0 to 2, a number in bits 3 to 14 and a step above them; the mask
// replaces just the number. Form selection 5 is 5 * 8 + 1 = 41 and becomes 33 when renumbered to
// 4.
void RenumberSel(TALLY_SEL* w, int kind, int from, int to, int* changed, bool* dropped) {
    if (Tally_SelKind(*w) != kind) return;
    int16_t n = int16_t(Tally_SelNumber(*w));
    RenumberNum(&n, from, to, changed, dropped);
    *w = (*w & ~TALLY_SEL(0x7FF8)) | (TALLY_SEL(n & 0xFFF) << 3);
}

// Drops every entry the test picks; broadcasts when any went.
template <class Test> void DropWhere(TALLY_CACHE* c, Test test) {
    bool any = false;
    for (TALLY_SLOT* p = Begin(c); p != End(c); ++p) {
        TALLY_ENTRY* e = p->entry;
        if (!e || Dropped(e) || !test(e)) continue;
        Drop(e);
        any = true;
    }
    if (!any) return;
    Unsort(c);
    CacheChanged();
}

bool KeyRefers(const TALLY_KEY& k, ITEM_REF item) {
    return k.row == item || k.col == item || k.layer == item;
}

bool KeySelects(const TALLY_KEY& k, int n) {
    for (TALLY_SEL w : {k.selA, k.selB, k.selC})
        if (Tally_SelKind(w) == 1 && Tally_SelNumber(w) == n) return true;
    return false;
}

// Drops a tenth of the entries, oldest stamps first; entries sharing a stamp
// go together and pinned entries stay.
void Evict(TALLY_CACHE* c) {
    // With fewer than 10 entries the tenth is 0 and nothing goes. Of 250 entries 25 are wanted; if
    // 20 are marked and the next stamp is shared by 8, all 8 go and 28 are marked.
    const int want = c->count / 10;
    if (want <= 0) return;
    std::vector<TALLY_ENTRY*> order;
    order.reserve(size_t(c->count));
    for (TALLY_SLOT* p = Begin(c); p != End(c); ++p)
        if (p->entry && !Dropped(p->entry) && !p->entry->pins) order.push_back(p->entry);
    std::stable_sort(order.begin(), order.end(), [](const TALLY_ENTRY* a, const TALLY_ENTRY* b) {
        return a->stamp < b->stamp;
    });
    int marked = 0;
    for (size_t i = 0; i < order.size() && marked < want;) {
        const uint16_t stamp = order[i]->stamp;
        for (; i < order.size() && order[i]->stamp == stamp; ++i) {
            // Zeroing the row marks the entry as dropped; the forced sort below then frees it and
            // closes the gap. Without the Unsort, Tally_SortCache could return at once and free
            // nothing.
            order[i]->key.row = 0;
            order[i]->key.rowRescale = 0;
            ++marked;
        }
    }
    Unsort(c);
    Tally_SortCache(c);
}

} // namespace

// ---- the cache's life ----

int Tally_NewCache(TALLY_CACHE** holder) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNewCache)) return TopErr(u);
    if (!holder) return Fail(u, kSrcNewCache, 0xD002);
    Tally_FreeCache(holder);
    auto* c = AllocBlk<TALLY_CACHE>(u, sizeof(TALLY_CACHE));
    if (!c) return Leave(u, kSrcNewCache);
    std::memset(c, 0, sizeof *c);
    c->util.Initialize(u);
    c->nextStamp = 1;
    *holder = c;
    return 0;
}

void Tally_FreeCache(TALLY_CACHE** holder) {
    MORVELL_UTIL* u = U();
    if (!holder || !*holder) return;
    TALLY_CACHE* c = *holder;
    for (TALLY_SLOT* p = Begin(c); p != End(c); ++p) {
        if (!p->entry) continue;
        // Closing takes every entry, pinned or not.
        p->entry->pins = 0;
        Discard(u, p->entry);
    }
    FreeBlock(u, c->entries);
    u->ShoFree(holder);
}

void Tally_ClearCache(TALLY_CACHE* c) {
    MORVELL_UTIL* u = U();
    if (Pending(u) || !c || c->count == 0) return;
    for (TALLY_SLOT* p = Begin(c); p != End(c); ++p)
        if (p->entry) Discard(u, p->entry);
    // Discard frees through a copy of the pointer, so the slots still hold dead addresses until
    // they are zeroed here. The array itself is kept for reuse, and pinned entries live on,
    // detached, until their release.
    std::memset(static_cast<void*>(c->entries), 0, sizeof(TALLY_SLOT) * size_t(c->count));
    c->count = 0;
    c->totalSize = 0;
    c->nextStamp = 1;
    Unsort(c);
    CacheChanged();
}

int Tally_CopyCache(const TALLY_CACHE* c, TALLY_CACHE** out) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCopyCache)) return TopErr(u);
    if (!out) return Fail(u, kSrcCopyCache, 0xD002);
    *out = nullptr;
    if (!c) return 0;
    auto* n = AllocBlk<TALLY_CACHE>(u, sizeof(TALLY_CACHE));
    if (!n) return Leave(u, kSrcCopyCache);
    *n = *c;
    n->util.Initialize(u);
    // The structure copy also took the source's array pointer and count. Both are reset before the
    // next allocation can fail, or the cleanup below would free the source's entries.
    n->entries = nullptr;
    n->count = 0;
    if (c->count > 0) {
        n->entries = AllocBlk<TALLY_SLOT>(u, long(sizeof(TALLY_SLOT)) * c->count);
        if (n->entries)
            std::memset(static_cast<void*>(n->entries), 0, sizeof(TALLY_SLOT) * size_t(c->count));
    }
    for (int i = 0; i < c->count && !Pending(u); ++i) {
        TALLY_ENTRY* e = nullptr;
        const TALLY_ENTRY* from = c->entries[i].entry;
        if (from && !from->detached) Tally_CopyEntry(from, &e);
        if (!e) {
            Unsort(n); // a gap: compacted at the next request
            continue;
        }
        // The count grows with each copy placed, so it covers just the filled slots: after a
        // failure Tally_FreeCache frees exactly those.
        n->entries[n->count++].entry = e;
    }
    if (Pending(u)) {
        Tally_FreeCache(&n);
        return Leave(u, kSrcCopyCache);
    }
    *out = n;
    return 0;
}

TALLY_CACHE* Tally_ProjectCache() {
    PROJECT* p = Proj_Get();
    // Only while the slot holds this manager (tests install others).
    if (!p || Proj_GetManagerOps(PS_TALLY) != &Tally_MgrOps) return nullptr;
    return static_cast<TALLY_CACHE*>(p->slot[PS_TALLY]);
}

void Tally_ReleaseComputed() {
    if (Pending(U())) return;
    Tally_ClearCache(Tally_ProjectCache());
    if (FORM_SEL_LIST* l = FormSel_ProjectList()) FormSel_InvalidateAll(l);
    if (QST_STORE* s = Qst_ProjectStore()) Qst_FreeAllWritAnsLists(s);
}

// The tallies go in both cases; the form selections and answer lists go too just when the argument
// says that answers were rewritten.
void Tally_AfterSave(int answersRewritten) {
    if (answersRewritten)
        Tally_ReleaseComputed();
    else
        Tally_ClearCache(Tally_ProjectCache());
}

// ---- requests ----

void Tally_FindKey(const TALLY_CACHE* c, const TALLY_KEY* key, int* found, int* insert) {
    // Results count from 1. A hit gives its position and insert 0; otherwise found is 0 and insert
    // is where the key belongs: between the second and third of 3 entries it is 3. The cache must
    // be sorted first, since the search reads each slot it probes without a null test.
    int f = 0, ins = 1;
    if (c && key) {
        int lo = 0, hi = c->count; // the first entry not below the key
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (Tally_CmpKey(&c->entries[mid].entry->key, key) < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo < c->count && Tally_CmpKey(&c->entries[lo].entry->key, key) == 0) {
            f = lo + 1;
            ins = 0;
        } else {
            ins = lo + 1;
        }
    }
    if (found) *found = f;
    if (insert) *insert = ins;
}

void Tally_StampEntry(TALLY_CACHE* c, TALLY_ENTRY* e) {
    if (!c || !e) return;
    if (c->nextStamp != 0xFFFF) {
        e->stamp = c->nextStamp++;
        if (c->nextStamp != 0xFFFF) return;
    }
    // Renormalise: the older stamps fold into 1, the newest 15000 keep
    // their order above them.
    for (TALLY_SLOT* p = Begin(c); p != End(c); ++p) {
        TALLY_ENTRY* x = p->entry;
        if (!x || x->stamp == 0) continue;
        // The sum wraps at 65536: stamp 50536 becomes 2 and 65534 becomes 15000, so their order
        // survives while all smaller stamps become 1. Those then share one stamp and are evicted
        // together.
        x->stamp = x->stamp < 50536 ? 1 : uint16_t(x->stamp + 15002);
    }
    // Set directly, because a new entry is stamped before it is in the array and the loop would
    // not reach it.
    e->stamp = 15001;
    c->nextStamp = 15002;
}

int Tally_InsertEntry(TALLY_CACHE* c, TALLY_ENTRY* e, int position) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcInsert)) return 0;
    if (!c || !e) return Fail(u, kSrcInsert, 0xD003), 0;
    // totalSize dates from the last sort, so blocks computed since then are not yet in it and the
    // byte limit is met only roughly.
    if (c->count >= kTallyMaxEntries || c->totalSize > kTallyMaxBytes) {
        Evict(c);
        // Eviction compacts the array, so the position found before it may no longer fit.
        Tally_FindKey(c, &e->key, nullptr, &position);
    }
    if (position < 1 || position > c->count + 1) return Fail(u, kSrcInsert, 0xD011), 0;
    // Capacity is not stored but read from the size of the heap block. The first array has 64
    // slots and each growth doubles it: 64, 128, 256.
    const int32_t have = c->entries ? u->ShoSize(c->entries) / int32_t(sizeof(TALLY_SLOT)) : 0;
    if (c->count + 1 > have) {
        void* h = c->entries;
        const int32_t n = std::max(have * 2, 64);
        if (h)
            u->ShoReSize(&h, n * int32_t(sizeof(TALLY_SLOT)));
        else
            u->ShoAlloc(&h, n * int32_t(sizeof(TALLY_SLOT)));
        if (Pending(u)) return Leave(u, kSrcInsert), 0;
        c->entries = static_cast<TALLY_SLOT*>(h);
    }
    // Opens the gap: with 5 entries and position 3, the 3 slots from index 2 move to index 3. At
    // position count + 1 nothing moves.
    std::memmove(static_cast<void*>(c->entries + position),
                 static_cast<const void*>(c->entries + position - 1),
                 sizeof(TALLY_SLOT) * size_t(c->count - position + 1));
    c->entries[position - 1].entry = e;
    ++c->count;
    CacheChanged();
    return position;
}

// Compacts, orders and measures in one go, and returns at once while the flag is set. Code that
// changes a key, empties a slot or drops an entry must therefore clear the flag before relying on
// this.
void Tally_SortCache(TALLY_CACHE* c) {
    MORVELL_UTIL* u = U();
    if (Pending(u) || !c || (c->flags & TALLY_CACHE_SORTED)) return;
    CacheChanged();
    int kept = 0;
    for (int i = 0; i < c->count; ++i) {
        TALLY_ENTRY* e = c->entries[i].entry;
        if (!e) continue;
        if (Dropped(e)) {
            Discard(u, e);
            continue;
        }
        c->entries[kept++].entry = e;
    }
    for (int i = kept; i < c->count; ++i)
        c->entries[i].entry = nullptr;
    c->count = int16_t(kept);
    std::stable_sort(c->entries, c->entries + kept, [](const TALLY_SLOT& a, const TALLY_SLOT& b) {
        return Tally_CmpEntries(a.entry, b.entry) < 0;
    });
    int64_t total = 0;
    for (int i = 0; i < kept; ++i)
        total += Tally_EntrySize(c->entries[i].entry);
    c->totalSize = int32_t(std::min<int64_t>(total, INT32_MAX));
    c->flags |= TALLY_CACHE_SORTED;
}

// Finds or creates the entry for the key, computes it if needed and hands it out pinned; every
// entry delivered needs one Tally_ReleaseEntry. A problem comes back as its code, an error as 0
// without an entry, so callers must set their pointer to null before the call and test it as well
// as the result.
int Tally_GetEntry(TALLY_CACHE* c, const TALLY_KEY* keyIn, int doc, TALLY_ENTRY** out) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcGetEntry)) return 0;
    if (!c) return Fail(u, kSrcGetEntry, 0xD003), 0;
    if (!out) return Fail(u, kSrcGetEntry, 0xD002), 0;
    *out = nullptr;
    if (!keyIn) return Fail(u, kSrcGetEntry, 0xD001), 0;
    Tally_SortCache(c);
    TALLY_KEY key = *keyIn;
    // While the document's report runs a report-on step, that step replaces the key's own, so a
    // key built earlier still finds the tallies of the current step.
    if (Tally_SelKind(Tally_RptOnStepWord(doc)) == 2) key.selC = Tally_RptOnStepWord(doc);
    int found = 0, insert = 0;
    Tally_FindKey(c, &key, &found, &insert);
    TALLY_ENTRY* e = nullptr;
    int rc = 0;
    if (found) {
        e = c->entries[found - 1].entry;
        Tally_StampEntry(c, e);
        rc = e->problem;
    } else {
        // Only a new key is checked; an entry already in the cache passed these tests when it was
        // created, and the broadcasts renumber or drop it afterwards.
        if (!SlotSound(key.row, key.rowRescale) || !SlotSound(key.col, key.colRescale) ||
            !SlotSound(key.layer, key.layerRescale))
            return Fail(u, kSrcGetEntry, 0xD005), 0;
        if (key.row == 0) return TP_NO_QUESTION;
        e = AllocBlk<TALLY_ENTRY>(u, sizeof(TALLY_ENTRY));
        if (!e) return Leave(u, kSrcGetEntry), 0;
        Tally_InitEntry(e);
        e->key = key;
        Tally_StampEntry(c, e);
        if (!Tally_InsertEntry(c, e, insert)) {
            u->ShoFree(&e);
            return Leave(u, kSrcGetEntry), 0;
        }
        // The entry is already in its place; the forced sort brings totalSize up to date. Only
        // slots move, so e stays valid.
        Unsort(c);
        Tally_SortCache(c);
    }
    if (Pending(u)) return Leave(u, kSrcGetEntry), 0;
    if (rc) return rc;
    // Pinned before the computing, so that an eviction or a broadcast during it cannot free the
    // entry underneath.
    ++e->pins;
    if (!(e->flags & TALLY_COMPUTED)) {
        rc = Tally_Compute(e, doc);
        if (rc || Pending(u)) {
            Tally_ReleaseEntry(c, e);
            return Pending(u) ? (Leave(u, kSrcGetEntry), 0) : rc;
        }
    }
    *out = e;
    return 0;
}

// The last release finishes what was put off while the entry was pinned. A detached entry is in no
// slot and goes whole; a dropped one keeps its structure, which a slot still points to.
void Tally_ReleaseEntry(TALLY_CACHE*, TALLY_ENTRY* e) {
    if (!e || e->pins == 0) return;
    if (--e->pins) return;
    if (e->detached) {
        MORVELL_UTIL* u = U();
        Tally_ClearEntry(e, 0);
        u->ShoFree(&e);
    } else if (Dropped(e)) {
        Tally_ClearEntry(e, 0); // its slot goes at the next compaction
    }
}

// ---- the broadcasts ----

int Tally_RenumberItems(TALLY_CACHE* c, uint32_t kind, int from, int to, int* changed) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRenumber)) return TopErr(u);
    if (!c) return Fail(u, kSrcRenumber, 0xD003);
    if (from == to) return 0;
    if (kind != KIND_DOC && kind != KIND_QST && kind != KIND_FORM_SEL && kind != KIND_RESCALE &&
        kind != KIND_QGROUP)
        return 0;
    int anyChange = 0;
    bool anyDrop = false;
    for (TALLY_SLOT* p = Begin(c); p != End(c); ++p) {
        TALLY_ENTRY* e = p->entry;
        if (!e || Dropped(e)) continue;
        TALLY_KEY& k = e->key;
        int ch = 0;
        bool drop = false;
        switch (kind) {
        case KIND_DOC:
            // Step words hold their document in the number bits, and the mask keeps the step. Step
            // 3 of document 2 is 3 * 32768 + 2 * 8 + 2 = 98322; document 2 renumbered to 1 makes
            // it 98314.
            for (TALLY_SEL* w : {&k.selA, &k.selB, &k.selC}) {
                if (Tally_SelKind(*w) != 2) continue;
                int16_t d = int16_t((*w >> 3) & 0xFFF);
                RenumberNum(&d, from, to, &ch, &drop);
                *w = (*w & ~TALLY_SEL(0x7FF8)) | ((TALLY_SEL(d) * 8) & 0x7FF8);
            }
            break;
        case KIND_QST:
        case KIND_QGROUP:
            for (ITEM_REF* r : {&k.row, &k.col, &k.layer})
                RenumberItemRef(r, kind == KIND_QGROUP, from, to, &ch, &drop);
            break;
        case KIND_FORM_SEL:
            for (TALLY_SEL* w : {&k.selA, &k.selB, &k.selC})
                RenumberSel(w, 1, from, to, &ch, &drop);
            break;
        case KIND_RESCALE:
            for (int16_t* r : {&k.rowRescale, &k.colRescale, &k.layerRescale})
                RenumberNum(r, from, to, &ch, &drop);
            break;
        }
        if (drop) {
            Drop(e);
            anyDrop = true;
        }
        if (ch) anyChange = 1;
    }
    if (anyChange || anyDrop) {
        Unsort(c);
        CacheChanged();
    }
    // Set to 1 but not cleared otherwise, so the caller must start it at 0; it can gather the
    // changes of several calls.
    if (anyChange && changed) *changed = 1;
    return 0;
}

int Tally_ItemChanged(TALLY_CACHE* c, uint32_t kind, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcItemChanged)) return TopErr(u);
    if (!c) return Fail(u, kSrcItemChanged, 0xD003);
    if (n < 0) return 0;
    // A relayout clears the whole cache and is handled before the test for n = 0, which the other
    // kinds need because 0 names no item.
    if (kind == KIND_RELAYOUT) {
        Tally_ClearCache(c);
        Tally_SortCache(c);
        return 0;
    }
    if (n == 0) return 0;
    switch (kind) {
    case KIND_QST:
        DropWhere(c, [n](const TALLY_ENTRY* e) { return KeyRefers(e->key, ITEM_REF(n)); });
        break;
    case KIND_QGROUP:
        DropWhere(c, [n](const TALLY_ENTRY* e) {
            return KeyRefers(e->key, ITEM_REF(ITEM_REF_QGROUP | n));
        });
        break;
    case KIND_FORM_SEL:
        DropWhere(c, [n](const TALLY_ENTRY* e) { return KeySelects(e->key, n); });
        break;
    case KIND_RESCALE:
        DropWhere(c, [n](const TALLY_ENTRY* e) {
            const TALLY_KEY& k = e->key;
            return k.rowRescale == n || k.colRescale == n || k.layerRescale == n;
        });
        break;
    default:
        break;
    }
    return Leave(u, kSrcItemChanged);
}

void Tally_DropRptOnEntries(TALLY_CACHE* c, int doc, int step) {
    if (Pending(U()) || !c || doc == 0) return;
    DropWhere(c, [doc, step](const TALLY_ENTRY* e) {
        // Compares the 12 bits of the document number that a step word can hold. With step 0 or
        // below, all steps of the document go; otherwise just the entries of that one.
        const TALLY_SEL w = e->key.selC;
        if (Tally_SelKind(w) != 2 || int((w >> 3) & 0xFFF) != (doc & 0xFFF)) return false;
        return step <= 0 || int(w >> 15) == step;
    });
}

// ---- entries and keys ----

void Tally_InitEntry(TALLY_ENTRY* e) {
    if (!e) return;
    std::memset(e, 0, sizeof *e);
    e->util.Initialize(U());
    e->chiConf = Tally_EmptyValue();
}

// The blocks go in either case. Without keepKey the cleared key has row 0, which makes the entry
// count as dropped, and TALLY_COMPUTED is cleared because the blocks it vouches for are gone.
void Tally_ClearEntry(TALLY_ENTRY* e, int keepKey) {
    if (!e) return;
    MORVELL_UTIL* u = U();
    e->counts = FreeBlk(u, e->counts);
    e->stats = FreeBlk(u, e->stats);
    e->byFreq = FreeBlk(u, e->byFreq);
    e->exact = FreeBlk(u, e->exact);
    e->exactCounts = FreeBlk(u, e->exactCounts);
    for (int d = 0; d < 3; ++d) {
        e->posMap[d] = FreeBlk(u, e->posMap[d]);
        e->writMap[d] = FreeBlk(u, e->writMap[d]);
        e->labels[d] = FreeBlk(u, e->labels[d]);
    }
    if (!keepKey) {
        Tally_ClearKey(&e->key);
        e->stamp = 0;
        e->flags &= ~(TALLY_COMPUTED | TALLY_MEDIANS | (1u << 13));
    }
}

namespace {
void* CopyBlock(MORVELL_UTIL* u, const void* b) {
    if (!b) return nullptr;
    // The size comes from the heap block itself. A failed allocation gives null, so the copied
    // entry holds no pointer into the original.
    const int32_t n = u->ShoSize(b);
    void* h = nullptr;
    u->ShoAlloc(&h, n);
    if (h) std::memcpy(h, b, size_t(n));
    return h;
}
} // namespace

int Tally_CopyEntry(const TALLY_ENTRY* e, TALLY_ENTRY** out) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCopyEntry)) return TopErr(u);
    if (!out) return Fail(u, kSrcCopyEntry, 0xD002);
    *out = nullptr;
    if (!e) return Fail(u, kSrcCopyEntry, 0xD001);
    auto* c = AllocBlk<TALLY_ENTRY>(u, sizeof(TALLY_ENTRY));
    if (!c) return Leave(u, kSrcCopyEntry);
    *c = *e;
    c->util.Initialize(u);
    c->flags &= ~TALLY_UNDO_CLEARED;
    // Pins belong to the holders of the original; the copy has none yet, and a count taken along
    // would keep it from being freed.
    c->pins = 0;
    c->detached = 0;
    c->counts = CopyBlock(u, e->counts);
    c->stats = static_cast<TALLY_STAT*>(CopyBlock(u, e->stats));
    c->byFreq = static_cast<uint32_t*>(CopyBlock(u, e->byFreq));
    c->exact = static_cast<TALLY_EXACT*>(CopyBlock(u, e->exact));
    c->exactCounts = static_cast<double*>(CopyBlock(u, e->exactCounts));
    for (int d = 0; d < 3; ++d) {
        c->posMap[d] = static_cast<uint32_t*>(CopyBlock(u, e->posMap[d]));
        c->writMap[d] = static_cast<uint32_t*>(CopyBlock(u, e->writMap[d]));
        c->labels[d] = static_cast<PACKEDSTR*>(CopyBlock(u, e->labels[d]));
    }
    *out = c;
    // Even when a block could not be copied, *out holds the entry and the caller must free it;
    // Tally_CopyCache puts it in its array and then frees the whole copy.
    return Leave(u, kSrcCopyEntry);
}

int32_t Tally_EntrySize(const TALLY_ENTRY* e) {
    if (!e) return 0;
    MORVELL_UTIL* u = U();
    int32_t n = int32_t(sizeof(TALLY_ENTRY));
    auto add = [&](const void* b) {
        if (b) n += u->ShoSize(b);
    };
    add(e->counts);
    add(e->stats);
    add(e->byFreq);
    add(e->exact);
    add(e->exactCounts);
    for (int d = 0; d < 3; ++d) {
        add(e->posMap[d]);
        add(e->writMap[d]);
        add(e->labels[d]);
    }
    return n;
}

void Tally_ClearKey(TALLY_KEY* k) {
    // Tally_CmpKey compares raw bytes, so a key must start fully zeroed, padding included;
    // otherwise two keys with equal fields could fail to match.
    if (k) std::memset(k, 0, sizeof *k);
}

void Tally_CopyKey(TALLY_KEY* to, const TALLY_KEY* from) {
    if (to && from) std::memcpy(to, from, sizeof *to);
}

int Tally_CmpKey(const TALLY_KEY* a, const TALLY_KEY* b) {
    if (!a || !b) return a == b ? 0 : a ? 1 : -1;
    const uint16_t oa = uint16_t(a->options), ob = uint16_t(b->options);
    if (oa != ob) return oa < ob ? -1 : 1;
    return std::memcmp(a, b, sizeof *a);
}

int Tally_CmpEntries(const TALLY_ENTRY* a, const TALLY_ENTRY* b) {
    return Tally_CmpKey(a ? &a->key : nullptr, b ? &b->key : nullptr);
}

// ---- selection words ----

void Tally_ClearSel(TALLY_SEL* w) {
    if (w) *w = 0;
}

void Tally_SelFormSel(TALLY_SEL* w, int n) {
    // Number 0 gives 1, which differs from the cleared word 0, so the two make different keys.
    // Numbers are cut to 12 bits.
    if (w) *w = TALLY_SEL(n & 0xFFF) * 8 + 1;
}

void Tally_SelRptOnStep(TALLY_SEL* w, int step, int doc) {
    if (w) *w = (TALLY_SEL(step) << 15) | ((TALLY_SEL(doc & 0xFFF) * 8) & 0x7FFF) | 2;
}

void Tally_SelKind3(TALLY_SEL* w, int n) {
    if (w) *w = TALLY_SEL(n & 0xFFF) * 8 + 3;
}

void Tally_SelFromNumber(TALLY_SEL* w, int number, int doc) {
    if (!w) return;
    // -1 stands for the current report-on step, lower numbers for kind 3 and the rest for a form
    // selection. The complement maps -2 to 1 and -3 to 2.
    if (number == -1)
        *w = Tally_RptOnStepWord(doc);
    else if (number < -1)
        Tally_SelKind3(w, ~number);
    else
        Tally_SelFormSel(w, number);
}

// The step word of the report's current step while it has report-on
// settings (and is not preparing them); kind 0 otherwise.
TALLY_SEL Tally_RptOnStepWord(int doc) {
    const REPORT_ON* r = RptOn_OfDoc(doc);
    return RptOn_HasSettings(r) ? RptOn_GetStepSel(r) : 0;
}

// ---- key makers ----

namespace {

// Whether an item resolves through its own scale or its rescale.
bool Resolves(ITEM_REF item, int rescale) {
    if (rescale && RescaleExists(rescale)) return true;
    const int q = ItemRef_QstNum(item);
    if (!q) return false;
    QST_STORE* s = Qst_ProjectStore();
    return s && q <= Qst_Count(s) && Qst_GetScale(s, q) != nullptr;
}

bool GroupHasSharedScale(ITEM_REF item) {
    const QGROUP* g = QGroup_Get(QGroup_ProjectList(), ItemRef_GroupNum(item));
    return g && g->sharedScale > 0;
}

} // namespace

int Tally_MakeXtabKey(TALLY_KEY* k, ITEM_REF row, int rowRescale, const BIN_SORT* rowBins,
                      ITEM_REF col, int colRescale, const BIN_SORT* colBins, int selNumber,
                      int doc) {
    if (!k) return 0;
    Tally_ClearKey(k);
    k->row = row;
    k->rowRescale = int16_t(rowRescale);
    if (rowBins) k->rowBins = *rowBins;
    if (col) {
        k->col = col;
        k->colRescale = int16_t(colRescale);
        if (colBins) k->colBins = *colBins;
    }
    Tally_SelFromNumber(&k->selA, selNumber, doc);
    k->selB = k->selA;
    k->selC = Tally_RptOnStepWord(doc);
    if (!col) return 0;
    if (!row) return TP_XTAB_MISSING;
    // One of the two items with a scale is enough; the pair is refused just when neither resolves.
    // The key is filled in even then.
    if (!Resolves(row, rowRescale) && !Resolves(col, colRescale)) return TP_SCALE_MISFIT;
    return 0;
}

int Tally_MakeItemKey(TALLY_KEY* k, ITEM_REF row, int rowRescale, const BIN_SORT* rowBins,
                      const TALLY_KEY* colKey, int selNumber, int doc) {
    if (!k) return 0;
    Tally_ClearKey(k);
    if (colKey) {
        // The banner's key moves down one level: its row becomes the column and its column the
        // layer. Question 5 under a banner key of questions 1 by 2 gives row 5, column 1, layer 2.
        // selA stays the banner's filter, and selB below is the item's own.
        k->col = colKey->row;
        k->colRescale = colKey->rowRescale;
        k->colBins = colKey->rowBins;
        k->layer = colKey->col;
        k->layerRescale = colKey->colRescale;
        k->layerBins = colKey->colBins;
        k->selA = colKey->selA;
        k->selC = colKey->selC;
    } else {
        k->selC = Tally_RptOnStepWord(doc);
    }
    Tally_SelFromNumber(&k->selB, selNumber, doc);
    k->row = row;
    k->rowRescale = int16_t(rowRescale);
    if (rowBins) k->rowBins = *rowBins;
    if (ItemRef_GroupNum(row)) {
        // A group keeps its rescale only if it has a shared scale. Its bins are overridden after
        // the copy above, so whatever the caller passed in rowBins.bin is lost.
        if (!GroupHasSharedScale(row)) k->rowRescale = 0;
        k->rowBins.bin = 0;
        k->rowBins.binFlags |= 1;
    }
    return 0;
}

int Tally_MakeFullKey(TALLY_KEY* k, ITEM_REF row, int rowRescale, const BIN_SORT* rowBins,
                      ITEM_REF col, int colRescale, const BIN_SORT* colBins, ITEM_REF layer,
                      int layerRescale, const BIN_SORT* layerBins, int selA, int selB, int doc) {
    if (!k) return 0;
    Tally_ClearKey(k);
    k->row = row;
    k->rowRescale = int16_t(rowRescale);
    if (ItemRef_GroupNum(row)) {
        if (!GroupHasSharedScale(row)) k->rowRescale = 0;
    } else if (rowBins) {
        k->rowBins = *rowBins;
    }
    k->col = col;
    // Without a column or layer item its rescale and bins stay zero, so a leftover number cannot
    // make a second key for the same tally.
    k->colRescale = int16_t(col ? colRescale : 0);
    if (col && colBins) k->colBins = *colBins;
    k->layer = layer;
    k->layerRescale = int16_t(layer ? layerRescale : 0);
    if (layer && layerBins) k->layerBins = *layerBins;
    Tally_SelFromNumber(&k->selA, selA, doc);
    Tally_SelFromNumber(&k->selB, selB, doc);
    k->selC = Tally_RptOnStepWord(doc);
    return 0;
}

// ---- the project's manager ----

namespace {

int CacheCreate(PROJECT*, void** holder) {
    return Tally_NewCache(reinterpret_cast<TALLY_CACHE**>(holder));
}
void CacheFree(PROJECT*, void** holder, int) {
    Tally_FreeCache(reinterpret_cast<TALLY_CACHE**>(holder));
}
int CacheCopy(PROJECT*, const void* mgr, void** out, void* const*) {
    return Tally_CopyCache(static_cast<const TALLY_CACHE*>(mgr),
                           reinterpret_cast<TALLY_CACHE**>(out));
}
int CacheRenumber(void* mgr, uint32_t kind, int from, int to, int* changed) {
    return Tally_RenumberItems(static_cast<TALLY_CACHE*>(mgr), kind, from, to, changed);
}
int CacheItemChanged(void* mgr, uint32_t kind, int n) {
    return Tally_ItemChanged(static_cast<TALLY_CACHE*>(mgr), kind, n);
}

} // namespace

// Tally_ProjectCache compares the address of this table, so the project must be given this object
// itself, not a copy.
const PROJ_MGR_OPS Tally_MgrOps = {CacheCreate,   nullptr,          CacheFree,    CacheCopy,
                                   CacheRenumber, CacheItemChanged, Proj_NotInUse};

void Tally_InstallHooks() {
    Tally_InstallAnsListHooks();
}
