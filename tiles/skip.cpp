// Skip records: finding, reading, defining, clearing and renumbering.
#include "tiles/skip.h"

#include <cstring>

#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "tiles/tile_rcd_layouts.h"
#include "project/docaccess.h"
#include "project/doclist.h"
#include "project/projchange.h"
#include "questionnaire/qst_store.h"
#include "tiles/tile_clear.h"
#include "tiles/tile_err.h"

namespace {

// Keeps the skip, branch and goto records of a tile list in a slot array that grows on demand, and
// keeps their numbers right as tiles or pages come and go. Skip_Set checks a definition and stores
// it in the slot Skip_FindIndex gives, while Skip_Next walks the slots in use for the renumbering
// and the queries. A record's source, target and destinations count pages in a paged survey and
// tiles otherwise, so most operations ask Skip_DocOf first. Trouble met while renumbering is left
// as bits in the list's flags.
constexpr uint16_t kSrcNext = 0x3C19;
constexpr uint16_t kSrcFindIndex = 0x3ABC;
constexpr uint16_t kSrcGetByNum = 0x3A59;
constexpr uint16_t kSrcNextPair = 0x3C12;
constexpr uint16_t kSrcNextTriple = 0xB42D;
constexpr uint16_t kSrcTargetForCode = 0x3C11;
constexpr uint16_t kSrcBranchForCode = 0xB42B;
constexpr uint16_t kSrcSet = 0x3C17;
constexpr uint16_t kSrcClear = 0x3A55;
constexpr uint16_t kSrcFreeAll = 0x3ABA;
constexpr uint16_t kSrcAroundTile = 0x3A58;
constexpr uint16_t kSrcDeleted = 0x3A51;
constexpr uint16_t kSrcInserted = 0x3A52;
constexpr uint16_t kSrcPageMove = 0x3AC1;
constexpr uint16_t kSrcCopyRcd = 0x3A72;
constexpr uint32_t kItemTileList = 0x20000;

// Skip_Set may move the array when it grows, so take record pointers again after a call that can
// add a slot.
SKIP_RCD* Slots(TILE_LIST* list) {
    return static_cast<SKIP_RCD*>(list->skips);
}

// Values per entry, not bytes. A goto also gets 2, which does no harm as its count is 0.
int Width(const SKIP_RCD* r) {
    return Skip_Type(r) == SKIP_TYPE_BRANCH ? 3 : 2;
}

// Checks shared by the entry readers; true when the record may be read.
bool EntryReadable(const SKIP_RCD* r, int type, const int* cursor, uint16_t src) {
    if (!r || !cursor) {
        TErr_Report(src, 0xD001);
        return false;
    }
    if (!Skip_InUse(r)) {
        TErr_Report(src, 0xD011);
        return false;
    }
    if (Skip_Type(r) != type) {
        TErr_Report(src, 0xD005);
        return false;
    }
    return true;
}

void Notify(const TILE_LIST* list) {
    Proj_NotifyItemChanged(kItemTileList, list->owner);
}

// Skip_Set stamps this kind on the record and the renumbering expects it, so both must take it
// from here.
int WantedKind(const SKIP_DOC& d) {
    return d.paged ? SKIP_FROM_PAGE : SKIP_FROM_TILE;
}

// One renumbering rule applied to every number of every record in use.
template <class Rule> void Renumber(TILE_LIST* list, uint16_t src, int wantKind, Rule rule) {
    int cur = 0;
    SKIP_RCD* r = nullptr;
    // The cursor is already past the record when the rule runs, so a rule may clear the record's
    // in-use bit without upsetting the walk.
    while (Skip_Next(list, &cur, &r)) {
        // A record of the other kind ends the walk with an error, because its source counts
        // something else than the number being shifted.
        if (Skip_SourceKind(r) != wantKind) {
            TErr_Report(src, 0xD011);
            return;
        }
        rule(r);
    }
}

} // namespace

// A list's owner is its document's number in the project's list.
SKIP_DOC Skip_DocOf(const TILE_LIST* list) {
    // A page list's count wins over the document's own. The question count comes from the project
    // store whether or not the list has a document.
    DOCUMENT* d = list ? App_Doc(list->owner) : nullptr;
    const PAGE_LIST* pl = Doc_GetPageList(d);
    return SKIP_DOC{d ? 1 : 0, Doc_IsPagedSurvey(d) ? 1 : 0,
                    pl ? pl->pages : (d ? d->pageCount : 0), Qst_Count(Qst_ProjectStore())};
}

void Skip_NotifyOwner(const TILE_LIST* list) {
    Notify(list);
}

// The stored layout, one description for the reader, the writer and the
// layout listing: the text and the entries come back null, bit 7 of the
// flags clear (the file holds it as the writer had it).
template <class IO> void Fields(IO& io, SKIP_RCD& r) {
    io.UnkeptBits("flags", r.flags, uint32_t(0x80));
    io.I16("question", r.question);
    io.I16("rescale", r.rescale);
    ZQ_PTR(io, "text", r.text);
    io.I16("source", r.source);
    io.I16("target", r.target);
    io.I16("count", r.count);
    io.U16("unused18", r.unused18);
    ZQ_PTR(io, "entries", r.entries);
}

void Skip_RcdEncode(const SKIP_RCD* r, uint8_t out[SKIP_RCD_SIZE]) {
    pbase::WriteFields(out, SKIP_RCD_SIZE, *r);
}

void Skip_RcdDecode(const uint8_t in[SKIP_RCD_SIZE], SKIP_RCD* r) {
    pbase::ReadFields(in, SKIP_RCD_SIZE, *r);
}

std::string Skip_Layouts() {
    return pbase::LayoutText<SKIP_RCD>("SKIP_RCD", SKIP_RCD_SIZE);
}

// The cursor is the index of the next slot to look at, so start it at 0. After a hit it equals the
// record's one-based number: a record in slot index 4 leaves 5, which Skip_GetByNum accepts.
bool Skip_Next(TILE_LIST* list, int* cursor, SKIP_RCD** out) {
    if (out) *out = nullptr;
    if (TErr_Enter(kSrcNext)) return false;
    if (!cursor || !list) {
        TErr_Report(kSrcNext, 0xD001);
        return false;
    }
    SKIP_RCD* s = Slots(list);
    for (int i = *cursor < 0 ? 0 : *cursor; s && i < list->skipSlots; ++i) {
        SKIP_RCD* r = &s[i];
        if (!Skip_InUse(r)) continue;
        // A source of 0 names no tile or page, so the slot is given up during the walk. Its blocks
        // stay attached, which is why Skip_FreeAll goes through unused slots too.
        if (r->source == 0) {
            r->flags &= ~SKIP_IN_USE;
            continue;
        }
        *cursor = i + 1;
        if (out) *out = r;
        return true;
    }
    *cursor = list->skipSlots;
    return false;
}

// Finds the record whose source is tile a or page b and gives its zero-based slot, or -1. The
// first unused slot comes back through freeSlot for Skip_Set to fill, or -1 when the array is
// full.
int Skip_FindIndex(TILE_LIST* list, int a, int b, int* freeSlot) {
    if (freeSlot) *freeSlot = -1;
    if (TErr_Enter(kSrcFindIndex)) return -1;
    // Exactly one of a and b may be positive; both set or both 0 is refused.
    if (!list || a < 0 || b < 0 || (a > 0) == (b > 0)) {
        TErr_Report(kSrcFindIndex, 0xD005);
        return -1;
    }
    if (list->skipSlots > 0 && !list->skips) {
        TErr_Report(kSrcFindIndex, 0xD011);
        return -1;
    }
    int kind = a > 0 ? SKIP_FROM_TILE : SKIP_FROM_PAGE;
    int n = a > 0 ? a : b;
    int found = -1;
    SKIP_RCD* s = Slots(list);
    for (int i = 0; i < list->skipSlots; ++i) {
        SKIP_RCD* r = &s[i];
        if (Skip_InUse(r) && r->source == 0) r->flags &= ~SKIP_IN_USE;
        if (!Skip_InUse(r)) {
            if (freeSlot && *freeSlot < 0) *freeSlot = i;
            continue;
        }
        if (Skip_SourceKind(r) != kind || r->source != n) continue;
        // The scan goes on after a match to catch a second record with the same source. That
        // reports an error but still gives the first one.
        if (found >= 0) {
            TErr_Report(kSrcFindIndex, 0xD011);
            return found;
        }
        found = i;
    }
    return found;
}

SKIP_RCD* Skip_GetForTile(TILE_LIST* list, int n) {
    int i = Skip_FindIndex(list, n, 0, nullptr);
    return i >= 0 ? &Slots(list)[i] : nullptr;
}

// One-based to suit Skip_GetByNum: slot index 4 gives 5, and the -1 for no record becomes 0.
int Skip_NumForTile(TILE_LIST* list, int n) {
    return Skip_FindIndex(list, n, 0, nullptr) + 1;
}

// Gives the slot whether or not it is in use, so callers must check that themselves. A number of 0
// or less gives null without a report, one past the last slot is an error.
SKIP_RCD* Skip_GetByNum(TILE_LIST* list, int n) {
    if (TErr_Enter(kSrcGetByNum) || !list || n <= 0) return nullptr;
    if (n > list->skipSlots || !list->skips) {
        TErr_Report(kSrcGetByNum, 0xD005);
        return nullptr;
    }
    return &Slots(list)[n - 1];
}

bool Skip_HasAny(TILE_LIST* list) {
    int cur = 0;
    return list && Skip_Next(list, &cur, nullptr);
}

namespace {
// The entry at the cursor of a record of the given type (the cursor moves past
// it), or null at the end or on an error.
const int16_t* NextEntry(const SKIP_RCD* r, int type, int* cursor, uint16_t src) {
    if (TErr_Enter(src) || !EntryReadable(r, type, cursor, src)) return nullptr;
    if (*cursor < 0) *cursor = 0;
    if (*cursor >= r->count || !r->entries) return nullptr;
    // The cursor counts entries, not values: in a branch, cursor 2 reads from value 2 * 3 = 6. The
    // pointer leads into the record's own block.
    return r->entries + Width(r) * (*cursor)++;
}
} // namespace

bool Skip_NextPair(const SKIP_RCD* r, int* cursor, int* code, int* target) {
    const int16_t* e = NextEntry(r, SKIP_TYPE_SKIP, cursor, kSrcNextPair);
    if (!e) return false;
    if (code) *code = e[0];
    if (target) *target = e[1];
    return true;
}

bool Skip_NextTriple(const SKIP_RCD* r, int* cursor, int* code, int* first, int* last) {
    const int16_t* e = NextEntry(r, SKIP_TYPE_BRANCH, cursor, kSrcNextTriple);
    if (!e) return false;
    if (code) *code = e[0];
    if (first) *first = e[1];
    if (last) *last = e[2];
    return true;
}

// A goto gives its target whatever the code. A skip gives the first entry that matches, or 0 when
// the code has none; -1 can also come back, since Skip_Set accepts it for gotos and for skips in
// paged surveys.
int Skip_TargetForCode(const SKIP_RCD* r, int code) {
    if (TErr_Enter(kSrcTargetForCode) || !r) return 0;
    if (!Skip_InUse(r)) {
        TErr_Report(kSrcTargetForCode, 0xD011);
        return 0;
    }
    if (Skip_Type(r) == SKIP_TYPE_GOTO) return r->target;
    if (Skip_Type(r) != SKIP_TYPE_SKIP) {
        TErr_Report(kSrcTargetForCode, 0xD005);
        return 0;
    }
    for (int i = 0; r->entries && i < r->count; ++i)
        if (r->entries[2 * i] == code) return r->entries[2 * i + 1];
    return 0;
}

int Skip_BranchForCode(const SKIP_RCD* r, int code, int* last) {
    // Cleared first so that each early return, and a code without an entry, leaves 0 here.
    if (last) *last = 0;
    if (TErr_Enter(kSrcBranchForCode) || !r) return 0;
    if (!Skip_InUse(r)) {
        TErr_Report(kSrcBranchForCode, 0xD011);
        return 0;
    }
    if (Skip_Type(r) != SKIP_TYPE_BRANCH) {
        TErr_Report(kSrcBranchForCode, 0xD005);
        return 0;
    }
    for (int i = 0; r->entries && i < r->count; ++i) {
        const int16_t* e = r->entries + 3 * i;
        if (e[0] != code) continue;
        if (last) *last = e[2];
        return e[1];
    }
    return 0;
}

int Skip_LookupTarget(TILE_LIST* list, int a, int b, int code) {
    int i = Skip_FindIndex(list, a, b, nullptr);
    return i >= 0 ? Skip_TargetForCode(&Slots(list)[i], code) : 0;
}

// For a branch the target alone is enough, since Skip_Set demands that it lie beyond the last of
// each range. A skip going to 4, 9 and -1 with target 0 gives 9.
int Skip_MaxTarget(const SKIP_RCD* r) {
    if (!r) return 0;
    int m = r->target > 0 ? r->target : 0;
    if (Skip_Type(r) == SKIP_TYPE_SKIP)
        for (int i = 0; r->entries && i < r->count; ++i)
            if (r->entries[2 * i + 1] > m) m = r->entries[2 * i + 1];
    return m;
}

const char* Skip_SetReason(int result) {
    switch (result) {
    case 1:
        return "question not set.";
    case 2:
        return "after branch not set.";
    case 3:
        return "answer destination(s) unusable.";
    case 4:
        return "goto destination not set";
    default:
        return nullptr;
    }
}

// Here a is the source, b the question, and d the goto destination or the branch's rejoin; first
// and last hold 256 values indexed by answer code. Reported errors return 0 just as success does,
// so a caller has to look at the error state as well. The checks with results 1 to 4 come before
// the first change to the list.
int Skip_Set(TILE_LIST* list, int type, int a, int b, int zero, int d, const char* text,
             const int16_t* first, const int16_t* last) {
    if (TErr_Enter(kSrcSet)) return 0;
    if (!list) {
        TErr_Report(kSrcSet, 0xD003);
        return 0;
    }
    SKIP_DOC doc = Skip_DocOf(list);
    if (!doc.hasDoc) {
        TErr_Report(kSrcSet, 0xD011);
        return 0;
    }
    if ((type == SKIP_TYPE_SKIP && !first) || (type == SKIP_TYPE_BRANCH && (!first || !last))) {
        TErr_Report(kSrcSet, 0xD001);
        return 0;
    }
    int limit = doc.paged ? doc.pageCount : list->count;
    if ((type != SKIP_TYPE_SKIP && type != SKIP_TYPE_BRANCH && type != SKIP_TYPE_GOTO) || a < 1 ||
        a > limit || zero != 0) {
        TErr_Report(kSrcSet, 0xD005);
        return 0;
    }
    int count = 0;
    if (type == SKIP_TYPE_GOTO) {
        // A goto leads forward or is -1: from 3 with a limit of 10, the values 4 to 10 and -1
        // pass.
        if (!((d > a && d <= limit) || d == -1)) return 4;
    } else {
        if (b < 1 || b > doc.qstCount) return 1;
        int maxLast = 0;
        for (int c = 0; c < 256; ++c) {
            // In a paged survey -1 is a destination of its own, so it counts as an entry and skips
            // the forward check below.
            if (type == SKIP_TYPE_SKIP && doc.paged && first[c] == -1) {
                ++count;
                continue;
            }
            if (first[c] <= 0) continue;
            ++count;
            // Destinations must lie after the source, so a record cannot lead back to itself or to
            // something earlier.
            if (first[c] <= a || first[c] > limit) return 3;
            if (type == SKIP_TYPE_BRANCH) {
                if (last[c] < first[c] || last[c] > limit) return 3;
                if (last[c] > maxLast) maxLast = last[c];
            }
        }
        if (count == 0) return 3;
        // The rejoin must come after the largest last: ranges 3-4 and 5-6 need 7 or more, up to
        // the limit.
        if (type == SKIP_TYPE_BRANCH && (d <= maxLast || d > limit)) return 2;
    }

    int freeSlot = -1;
    int idx = Skip_FindIndex(list, doc.paged ? 0 : a, doc.paged ? a : 0, &freeSlot);
    if (TErr_Exit(kSrcSet)) return 0;
    // An existing record for this source is overwritten, otherwise a free slot is used, and only
    // when there is none does the array grow.
    if (idx < 0) idx = freeSlot;
    if (idx < 0) {
        int slots = list->skipSlots;
        void* arr = list->skips;
        TUtil()->ShoReSize(&arr, int32_t(slots + SKIP_GROW) * int32_t(sizeof(SKIP_RCD)));
        list->skips = arr;
        if (TErr_Exit(kSrcSet)) return 0;
        // New slots must be zeroed, since a clear in-use bit marks them free and null pointers
        // tell later code there is nothing to release. Growing from 20 slots gives 40, with index
        // 20 used now.
        std::memset(Slots(list) + slots, 0, SKIP_GROW * sizeof(SKIP_RCD));
        list->skipSlots = int16_t(slots + SKIP_GROW);
        idx = slots;
    }
    SKIP_RCD* r = &Slots(list)[idx];
    if (type == SKIP_TYPE_GOTO) {
        r->entries = TSho_Free(r->entries);
    } else {
        // A pair takes 4 bytes and a triple 6, so a branch with three codes needs 18.
        int32_t bytes = count * (type == SKIP_TYPE_SKIP ? 4 : 6);
        int16_t* block = r->entries;
        TUtil()->ShoReSize(&block, bytes);
        r->entries = block;
        if (TErr_Exit(kSrcSet)) return 0;
        std::memset(block, 0, size_t(bytes));
    }
    // Replaces the type and source kind and leaves the bits from 7 up alone. A skip from a tile
    // gives 1 + 8 + 0x40 = 0x49. The in-use bit is set after the entry block was obtained, so a
    // new slot whose allocation failed stays free.
    r->flags =
        (r->flags & ~0x3Fu) | uint32_t(type) | (uint32_t(WantedKind(doc)) << 3) | SKIP_IN_USE;
    r->source = int16_t(a);
    r->target = int16_t(d);
    if (type == SKIP_TYPE_GOTO) {
        r->question = r->rescale = r->count = 0;
    } else {
        r->question = int16_t(b);
        r->rescale = 0;
        r->count = int16_t(count);
        if (text && *text) {
            char* t = r->text;
            TUtil()->ShoStrCpy(&t, text);
            r->text = t;
        } else
            r->text = TSho_Free(r->text);
        int16_t* e = r->entries;
        for (int c = 0; c < 256; ++c) {
            // This test must match the counting loop above exactly, or the writes would run past
            // the block sized from count. Entries end up in rising code order.
            bool entry = first[c] > 0 || (type == SKIP_TYPE_SKIP && doc.paged && first[c] == -1);
            if (!entry) continue;
            *e++ = int16_t(c);
            *e++ = first[c];
            if (type == SKIP_TYPE_BRANCH) *e++ = last[c];
        }
    }
    Notify(list);
    TErr_Exit(kSrcSet);
    return 0;
}

// Leaves the flags, numbers and count alone, so a caller retiring the record must also clear its
// in-use bit.
void Skip_FreeBlocks(SKIP_RCD* r) {
    if (!r) return;
    r->text = TSho_Free(r->text);
    r->entries = TSho_Free(r->entries);
}

// Takes a tile number in a or a page number in b. Neither set is a quiet no-op, both set is an
// error. The slot stays in the array for reuse, and the owner is notified even when no record was
// found.
void Skip_Clear(TILE_LIST* list, int a, int b) {
    if (TErr_Enter(kSrcClear) || !list) return;
    if (list->owner <= 0) {
        TErr_Report(kSrcClear, 0xD011);
        return;
    }
    if (a > 0 && b > 0) {
        TErr_Report(kSrcClear, 0xD005);
        return;
    }
    if (a <= 0 && b <= 0) return;
    int i = Skip_FindIndex(list, a, b, nullptr);
    if (TErr_Exit(kSrcClear)) return;
    if (i >= 0) {
        SKIP_RCD* r = &Slots(list)[i];
        Skip_FreeBlocks(r);
        r->flags &= ~SKIP_IN_USE;
    }
    Notify(list);
}

void Skip_FreeAll(TILE_LIST* list) {
    if (TErr_Enter(kSrcFreeAll) || !list) return;
    if (list->owner <= 0) {
        TErr_Report(kSrcFreeAll, 0xD011);
        return;
    }
    for (int i = 0; list->skips && i < list->skipSlots; ++i)
        Skip_FreeBlocks(&Slots(list)[i]);
    list->skips = TSho_Free(list->skips);
    list->skipSlots = 0;
    list->flags &= uint16_t(~SKIP_LF_ALL);
    Notify(list);
}

// Both ends are exclusive: a branch at 3 that rejoins at 8 goes around tiles 4 to 7. With several,
// the first in slot order is given, and a paged survey gives null.
SKIP_RCD* Skip_BranchAroundTile(TILE_LIST* list, int n) {
    if (TErr_Enter(kSrcAroundTile) || !list) return nullptr;
    SKIP_DOC doc = Skip_DocOf(list);
    if (!doc.hasDoc) {
        TErr_Report(kSrcAroundTile, 0xD011);
        return nullptr;
    }
    if (doc.paged) return nullptr;
    if (n < 1 || n > list->count) {
        TErr_Report(kSrcAroundTile, 0xD005);
        return nullptr;
    }
    int cur = 0;
    SKIP_RCD* r = nullptr;
    while (Skip_Next(list, &cur, &r))
        if (Skip_Type(r) == SKIP_TYPE_BRANCH && Skip_SourceKind(r) == SKIP_FROM_TILE &&
            r->source < n && r->target > n)
            return r;
    return nullptr;
}

// Takes the deleted tile in a, or the deleted page in b, and the other must be 0. Higher numbers
// drop by one: after deleting 5, source 7 becomes 6.
void Skip_RenumberDeleted(TILE_LIST* list, int a, int b) {
    if (TErr_Enter(kSrcDeleted) || !list) return;
    SKIP_DOC doc = Skip_DocOf(list);
    if (list->owner <= 0 || (doc.paged ? a != 0 : b != 0)) {
        TErr_Report(kSrcDeleted, 0xD011);
        return;
    }
    int h = doc.paged ? b : a;
    Renumber(list, kSrcDeleted, WantedKind(doc), [&](SKIP_RCD* r) {
        if (r->source >= h) {
            // Compared before the decrement, which would hide the match. A record whose own source
            // was deleted is retired and flagged.
            bool lost = r->source == h;
            --r->source;
            if (lost) {
                list->flags |= SKIP_LF_QUESTION;
                Skip_FreeBlocks(r);
                r->flags &= ~SKIP_IN_USE;
                return;
            }
        }
        int type = Skip_Type(r);
        if (type == SKIP_TYPE_BRANCH || type == SKIP_TYPE_GOTO) {
            if (r->target >= h) --r->target;
            // Deleting 5 turns a branch from 4 with rejoin 5 into one with rejoin 4, no longer
            // after its source, so the list is flagged.
            if (r->target <= r->source) list->flags |= SKIP_LF_REJOIN;
            if (type == SKIP_TYPE_GOTO) return;
        }
        int w = Width(r), kept = 0;
        for (int i = 0; r->entries && i < r->count; ++i) {
            int16_t* e = r->entries + w * i;
            // An entry that touches the deleted number at either end is dropped whole: with 5
            // deleted, range 5-7 goes while 4-6 becomes 4-5.
            if (e[1] == h || (w == 3 && e[2] == h)) {
                list->flags |= SKIP_LF_DEST;
                continue;
            }
            if (e[1] > h) --e[1];
            if (w == 3 && e[2] > h) --e[2];
            // Survivors are packed towards the front so the entries stay contiguous for the
            // readers. Until one is dropped, source and destination are the same place, which
            // memmove allows.
            std::memmove(r->entries + w * kept, e, size_t(w) * 2);
            ++kept;
        }
        r->count = int16_t(kept);
    });
    TErr_Exit(kSrcDeleted);
}

void Skip_RenumberInserted(TILE_LIST* list, int a, int b) {
    if (TErr_Enter(kSrcInserted) || !list) return;
    SKIP_DOC doc = Skip_DocOf(list);
    if (doc.paged ? a != 0 : b != 0) {
        TErr_Report(kSrcInserted, 0xD011);
        return;
    }
    int h = doc.paged ? b : a;
    Renumber(list, kSrcInserted, WantedKind(doc), [&](SKIP_RCD* r) {
        if (r->source >= h) ++r->source;
        int type = Skip_Type(r);
        if (type == SKIP_TYPE_BRANCH || type == SKIP_TYPE_GOTO) {
            // Tested before the shift: a target exactly at h has the new item put directly in
            // front of it, so the list is flagged as changed.
            if (r->target == h) list->flags |= SKIP_LF_CHANGED;
            if (r->target >= h) ++r->target;
            if (type == SKIP_TYPE_GOTO) return;
        }
        int w = Width(r);
        for (int i = 0; r->entries && i < r->count; ++i) {
            int16_t* e = r->entries + w * i;
            if (e[1] == h) list->flags |= SKIP_LF_CHANGED;
            if (e[1] >= h) ++e[1];
            // A last at h moves up too, so inserting at 5 turns range 3-5 into 3-6 and takes in
            // the new item.
            if (w == 3 && e[2] >= h) ++e[2];
        }
    });
    TErr_Exit(kSrcInserted);
}

void Skip_RenumberPageMove(TILE_LIST* list, int a, int b) {
    if (TErr_Enter(kSrcPageMove) || !list) return;
    SKIP_DOC doc = Skip_DocOf(list);
    if (!doc.paged || list->owner <= 0) {
        TErr_Report(kSrcPageMove, 0xD011);
        return;
    }
    // Page a goes in front of page b, counted before the move. Moving 2 in front of 5 makes it
    // page 4, while 3 and 4 become 2 and 3; moving 5 in front of 2 makes it 2, and 2 to 4 become 3
    // to 5.
    int moved = a < b ? b - 1 : b;
    auto map = [&](int16_t& v) {
        int n = v;
        if (n == a)
            n = moved;
        else if (a < b && n > a && n < b)
            --n;
        else if (a >= b && n >= b && n < a)
            ++n;
        if (n != v) {
            v = int16_t(n);
            list->flags |= SKIP_LF_CHANGED;
        }
    };
    Renumber(list, kSrcPageMove, SKIP_FROM_PAGE, [&](SKIP_RCD* r) {
        map(r->source);
        int type = Skip_Type(r);
        if ((type == SKIP_TYPE_BRANCH || type == SKIP_TYPE_GOTO) && r->target != 0) map(r->target);
        if (type == SKIP_TYPE_GOTO) return;
        int w = Width(r);
        for (int i = 0; r->entries && i < r->count; ++i) {
            map(r->entries[w * i + 1]);
            if (w == 3) map(r->entries[w * i + 2]);
        }
    });
    TErr_Exit(kSrcPageMove);
}

// Gotos hold question 0, so a positive q can match only skips and branches.
bool Skip_UsesQst(TILE_LIST* list, int q) {
    int cur = 0;
    SKIP_RCD* r = nullptr;
    while (list && Skip_Next(list, &cur, &r))
        if (r->question == q) return true;
    return false;
}

bool Skip_FixRejoin(SKIP_RCD* r) {
    if (!r || Skip_Type(r) != SKIP_TYPE_BRANCH) return false;
    int m = 0;
    for (int i = 0; r->entries && i < r->count; ++i)
        if (r->entries[3 * i + 2] > m) m = r->entries[3 * i + 2];
    if (r->target > m) return false;
    // With lasts 4 and 6, a rejoin of 5 becomes 7. The new value is not held against the number of
    // tiles or pages here.
    r->target = int16_t(m + 1);
    return true;
}

void Skip_CopyRcd(const SKIP_RCD* source, SKIP_RCD* target) {
    const uint16_t src = kSrcCopyRcd;
    if (TErr_Enter(src)) return;
    if (!source || !target) {
        TErr_Report(src, source ? 0xD001 : 0xD003);
        return;
    }
    *target = *source;
    // The plain copy above shares the source's blocks, so the pointers are cleared before anything
    // can fail; otherwise both records would own the same memory.
    Skip_ClearPtrs(target);
    if (source->text) {
        char* t = nullptr;
        TUtil()->ShoStrCpy(&t, source->text);
        target->text = t;
        if (TErr_Exit(src)) return;
    }
    target->entries = TSho_Dup(source->entries);
    TErr_Exit(src);
}
