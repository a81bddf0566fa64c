// What the report objects' modules share: the utility object and the
// pending-error rule of the project modules, heap blocks taken by value (the
// records are packed to 4 bytes, so their pointer fields are never passed as
// holders), the bounded reader of clipboard data and the array moves of the
// lists.
#pragma once

#include <climits>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "project/projchange.h"
#include "project/projutil.h"

class TILE_RCDIO;

namespace rptutil {

using namespace projutil;

MORVELL_UTIL* U();

// The error stack put aside while what a failure leaves behind is freed (the
// heap frees nothing while an error is pending), then put back.
class ErrAside {
public:
    ErrAside();
    ~ErrAside();
    ErrAside(const ErrAside&) = delete;
    ErrAside& operator=(const ErrAside&) = delete;

private:
    int n_ = 0;
    uint16_t src_[256];
    uint16_t err_[256];
};

// Objects' names in the edit sets and pastes are at most this long.
constexpr int kNameMax = 200;

// A copy of a heap block (null for null); the source's size.
void* DupBlk(const void* block);
inline int32_t BlkSize(const void* block) {
    return block ? U()->ShoSize(block) : 0;
}
// Both null, or the same size and bytes.
bool SameBlk(const void* a, const void* b);
// The first n bytes of both blocks, null blocks reading as none.
bool SameBytes(const void* a, const void* b, int32_t n);
// "Copy of " and the text, at most kNameMax characters, as a new heap string.
char* CopyOfName(const char* name);

// Section readers and writers: the save and open progress advances by one;
// a text block ends in its zero and holds at most max characters; a packed
// list block is sound (null blocks pass both).
void BumpProgress();
bool TextBlockOk(const void* block, int max = INT_MAX);
bool PackedBlockOk(const void* block);
// The next block of a section, read through a local holder (record fields
// are 4-byte aligned only); nothing is read once *rc holds a failure. What
// a failed read leaves is handed out, to be freed with the record.
void* ReadBlk(TILE_RCDIO& io, uint32_t* cs, int* rc);
template <class T> T* TakeBlk(TILE_RCDIO& io, uint32_t* cs, int* rc) {
    return static_cast<T*>(ReadBlk(io, cs, rc));
}

// A section's count record: exactly 2 bytes holding 0 to max (else 3).
int ReadCountRcd(TILE_RCDIO& io, uint32_t* cs, int max, int* count);
void WriteCountRcd(TILE_RCDIO& io, int count, uint32_t* cs, int* rc);
int WriteCsRcd(TILE_RCDIO& io, uint32_t cs);

// A list's section: the count record, every record by writeOne(record, its
// number, checksum) with the progress advanced once after the count and
// after every bumpEvery records, then the checksum. 0 or a file result.
template <class L, class W>
int ListWriteSection(const L* list, TILE_RCDIO& io, int bumpEvery, uint16_t src, W writeOne) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, src)) return TopErr(u);
    if (!list) return Fail(u, src, 0xD003);
    uint32_t cs = 0;
    int rc = 0;
    WriteCountRcd(io, list->count, &cs, &rc);
    if (!rc) BumpProgress();
    for (int i = 0; !rc && i < list->count; ++i) {
        rc = writeOne(list->recs[i], i + 1, &cs);
        if (!rc && (i + 1) % bumpEvery == 0) BumpProgress();
    }
    if (!rc) rc = WriteCsRcd(io, cs);
    if (!rc && Pending(u)) rc = Leave(u, src);
    return rc;
}
// The end of a list section's reading: a failure (rc, or an error left on
// the stack) frees the list and keeps *out null; else *out takes it.
template <class L> int ListEndRead(int rc, L* list, L** out, void (*freeList)(L**), uint16_t src) {
    MORVELL_UTIL* u = U();
    if (!rc && Pending(u)) rc = Leave(u, src);
    if (!rc) {
        *out = list;
        return 0;
    }
    if (Pending(u)) {
        ErrAside aside;
        freeList(&list);
    } else {
        freeList(&list);
    }
    return rc;
}

// A new empty list (no records) with its utility holder set.
template <class L> int ListNew(L** out, uint16_t src) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, src)) return TopErr(u);
    if (!out) return Fail(u, src, 0xD002);
    auto* l = AllocBlk<L>(u, sizeof(L));
    if (!l) return Leave(u, src);
    std::memset(static_cast<void*>(l), 0, sizeof *l);
    l->mu.Initialize(u);
    *out = l;
    return 0;
}
// Frees every record's parts by freeRec, the records and the list.
template <class L, class T> void ListFree(L** holder, void (*freeRec)(T*), uint16_t src) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, src) || !holder || !*holder) return;
    L* l = *holder;
    for (int i = 0; i < l->count && l->recs; ++i)
        freeRec(&l->recs[i]);
    l->recs = FreeBlk(u, l->recs);
    *holder = FreeBlk(u, l);
}

// A deep copy of a list: a new list of count records, each made by
// copyOne(from, to) into zeroed room; a failure frees the copy.
template <class L, class C>
int ListCopy(const L* list, L** out, int (*newList)(L**), void (*freeList)(L**), uint16_t src,
             C copyOne) {
    using T = std::remove_pointer_t<decltype(list->recs)>;
    MORVELL_UTIL* u = U();
    if (Refuse(u, src)) return TopErr(u);
    if (!list || !out) return Fail(u, src, 0xD003);
    L* l = nullptr;
    if (newList(&l)) return Leave(u, src);
    if (list->count > 0) {
        l->recs = AllocBlk<T>(u, long(list->count) * long(sizeof(T)));
        if (l->recs) std::memset(static_cast<void*>(l->recs), 0, size_t(list->count) * sizeof(T));
        for (int i = 0; l->recs && i < list->count && !Pending(u); ++i) {
            l->count = int16_t(i + 1);
            copyOne(&list->recs[i], &l->recs[i]);
        }
    }
    if (Pending(u)) {
        int e = Leave(u, src);
        ErrAside aside;
        freeList(&l);
        return e;
    }
    *out = l;
    return 0;
}

// Reads over clipboard data, never past end; the first failure sticks.
struct ClipIn {
    const uint8_t* p;
    const uint8_t* end;
    bool ok = true;

    // A zero-terminated text of at most max characters (longer ones are
    // cut) as a heap string, null when empty.
    char* Str(int max);
    // A block of an i32 length and the bytes as a heap block, null when
    // empty.
    void* Block();
};

// Moves the record at from (1-based) of an array of count records of size
// bytes before the record that was at to; to outside 1 to count means after
// the last. Answers the number a renumbering names as the destination
// (count + 1 for the end).
int MoveRec(void* base, int count, int size, int to, int from);

// The list operations shared by the rescales and the fill sets, over a list
// of an i16 count and an array of records (recs). Each reports under src
// and broadcasts the change of items of its kind.

// Inserts a copy of the record at position (outside 1 to count + 1: at the
// end); refuses with 0xD009 at max. The position, or 0 after a report.
template <class L>
int ListInsert(L* list, const void* rec, int position, int max, uint16_t src, uint32_t kind,
               int noBroadcast) {
    using T = std::remove_pointer_t<decltype(list->recs)>;
    MORVELL_UTIL* u = U();
    if (Refuse(u, src)) return 0;
    if (!list || !rec) return Fail(u, src, 0xD003), 0;
    if (list->count >= max) return Fail(u, src, 0xD009), 0;
    int at = position < 1 || position > list->count + 1 ? list->count + 1 : position;
    void* h = list->recs;
    int16_t count = list->count;
    u->ArrayInsert(&h, rec, at, int(sizeof(T)), &count);
    list->recs = static_cast<T*>(h);
    list->count = count;
    if (Leave(u, src)) return 0;
    if (!noBroadcast) {
        Proj_RenumberItems(kind, 0, at);
        Proj_NotifyItemChanged(kind, at);
    }
    return Leave(u, src) ? 0 : at;
}

// Removes record n (1 to count, else 0xD005) unless the project says it is
// in use (0xD010), freeing its parts.
template <class L, class T>
int ListDelete(L* list, int n, uint16_t src, uint32_t kind, void (*freeParts)(T*),
               int noBroadcast = 0) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, src)) return TopErr(u);
    if (!list) return Fail(u, src, 0xD003);
    if (n < 1 || n > list->count) return Fail(u, src, 0xD005);
    if (Proj_IsItemInUse(kind, n)) return Fail(u, src, 0xD010);
    if (Pending(u)) return Leave(u, src);
    freeParts(&list->recs[n - 1]);
    void* h = list->recs;
    int16_t count = list->count;
    u->ArrayDelete(&h, nullptr, n, int(sizeof(T)), &count);
    list->recs = static_cast<T*>(h);
    list->count = count;
    if (!Pending(u) && !noBroadcast) Proj_RenumberItems(kind, n, 0);
    return Leave(u, src);
}

// Moves record from (1 to count, else 0xD005) before the one at to (outside
// 1 to count: to the end).
template <class L> int ListMove(L* list, int to, int from, uint16_t src, uint32_t kind) {
    using T = std::remove_pointer_t<decltype(list->recs)>;
    MORVELL_UTIL* u = U();
    if (Refuse(u, src)) return TopErr(u);
    if (!list) return Fail(u, src, 0xD003);
    if (from < 1 || from > list->count) return Fail(u, src, 0xD005);
    int dest = MoveRec(list->recs, list->count, int(sizeof(T)), to, from);
    Proj_RenumberItems(kind, from, dest);
    return Leave(u, src);
}

// "%d: " and the name as plain text, into out of 1001 characters.
void PlainCaption(int n, const char* name, char* out);

// The object tree's text of object n of a list: "%d: " and its name as
// plain text (out holds 1001 characters), or the text of the entry for
// adding one for n above the count.
template <class L>
void ListTreeText(const L* list, int n, char* out, const char* addNew, uint16_t src) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, src)) return;
    if (!out) return void(Fail(u, src, 0xD001));
    out[0] = 0;
    if (!list) return void(Fail(u, src, 0xD003));
    if (n > list->count) return void(u->StrCpy(out, addNew));
    if (n < 1) return void(Fail(u, src, 0xD005));
    PlainCaption(n, list->recs[n - 1].name, out);
    Leave(u, src);
}

} // namespace rptutil
