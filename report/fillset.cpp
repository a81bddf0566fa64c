/*
 * Keeps the project's fill sets in a list numbered from 1 and carries them between memory, the
 * project file, the clipboard and the editor. One field listing drives the 176-byte record; its
 * last 168 bytes also serve to compare sets and to take in older documents' fills. A set owns its
 * name block, so code that copies a set must duplicate the name or clear it in the source. Editing
 * works on a separate copy, which Fill_BeginEdit makes and Fill_CommitEdit or Fill_EndEdit
 * releases. Freeing is refused while an error is pending, so cleanup sets the error aside first.
 */
#include "report/fillset.h"

#include <cstring>

#include "appstate/objkind.h"
#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "report/rpt_layouts.h"
#include "project/doc.h"
#include "project/docsettings.h"
#include "project/projchange.h"
#include "project/project.h"
#include "report/rpt_util.h"
#include "tiles/textblock.h"
#include "tiles/tile_clip.h"
#include "tiles/txsty.h"

using namespace rptutil;

namespace {

enum : uint16_t {
    kSrcGetSet = 0x6DBA,
    kSrcFreeSet = 0x6DBB,
    kSrcNewList = 0x6DBC,
    kSrcFreeList = 0x6DBD,
    kSrcWriteList = 0x6DBE,
    kSrcReadList = 0x6DBF,
    kSrcDelete = 0x6DC1,
    kSrcInsert = 0x6DC2,
    kSrcCopyTo = 0x6DC3,
    kSrcCopyList = 0x6DC4,
    kSrcMove = 0x6DC5,
    kSrcSizeClip = 0x6DC6,
    kSrcToClip = 0x6DC7,
    kSrcFromClip = 0x6DC8,
    kSrcIsSame = 0x6DC9,
    kSrcBeginEdit = 0x6DCA,
    kSrcCommitEdit = 0x6DCB,
    kSrcEndEdit = 0x6DCC,
    kSrcTreeText = 0x6DCE,
    kSrcInitSet = 0x6DCF,
    kSrcSetFills = 0x6DD1,
};

constexpr int kBad = 3;
// A clipboard item without its name: 6 bytes for the tag and the set's number, then the 176-byte
// record, 182 in all.
constexpr int kItemSize = 6 + kFillSetSize;
// 2 bytes of flags and 32 of patterns make 34, and two lists of 16 four-byte colours make 128,
// giving 162.
constexpr int kOldFillSize = 162;

void EncodeSet(const FILL_SET& s, uint8_t* out) {
    pbase::WriteFields(out, kFillSetSize, s);
}

// A set read from a file or the clipboard, with the utility object attached
// to it and to its fills.
void DecodeSet(const uint8_t* in, FILL_SET* s) {
    // The record holds zeros where the name and the utility holders stand, and reading it does not
    // touch those members. Clearing the set first leaves the name null until the caller attaches
    // one, and both holders have to be set here by hand.
    std::memset(static_cast<void*>(s), 0, sizeof *s);
    s->fills.utilHolder.Initialize(U());
    pbase::ReadFields(in, kFillSetSize, *s);
    s->mu.Initialize(U());
}

// A null name and an empty one count as the same; letter case matters.
bool SameName(const char* a, const char* b) {
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

// Raises the file size of the array block in steps of five sets (880 bytes) until the sets fit; it
// allocates nothing. With room 880 and a sixth set, 6 * 176 = 1056 exceeds 880, so room becomes
// 1760. Room counts 176-byte file records, not sizeof(FILL_SET), so it says nothing about the size
// of the block in memory.
void Grow(FILL_SET_LIST* l) {
    while (int64_t(l->count) * kFillSetSize > l->room)
        l->room += kFillSetRoom * kFillSetSize;
}

// Frees the working set's name, then the working set, then the edit set, since each is reached
// through the next. Fill_FreeSet does nothing while an error is pending and the name would leak,
// so in that case the error is held aside until the freeing is done.
void FreeEditSet(RPT_EDIT_SET** holder) {
    MORVELL_UTIL* u = U();
    auto free = [&] {
        RPT_EDIT_SET* set = *holder;
        if (auto* w = static_cast<FILL_SET*>(set->work)) Fill_FreeSet(w);
        set->work = FreeBlk(u, set->work);
        *holder = FreeBlk(u, set);
    };
    if (!Pending(u)) return free();
    ErrAside aside;
    free();
}

// For failure paths, where an error is usually pending and a plain Fill_FreeList would be refused.
// Callers fetch their return code before they call this.
void FreeListAside(FILL_SET_LIST** l) {
    if (!Pending(U())) return Fill_FreeList(l);
    ErrAside aside;
    Fill_FreeList(l);
}

} // namespace

// ---- Codec ----

// A fill set's record: the name's place, then the fill form (the two bytes
// after the pattern lists are the set's), one description for the reader,
// the writer and the layout listing. The utility holders' places are zero and
// a reader leaves the holders as they were.
template <class IO> void Fields(IO& io, FILL_SET& set) {
    // The order of these calls is the record's format, so moving one changes both files and
    // clipboard items. Pointers take a fixed 4 bytes here whatever their size in memory. Zero is
    // given no member, so a reader cannot overwrite a pointer through it.
    io.Zero("mu", 4);
    io.Zero("name", 4);
    RPT_FILLS& f = set.fills;
    io.Zero("fills.utilHolder", 4);
    io.U8("fills.fillFlags", f.fillFlags);
    io.U8("fills.spare", f.spare);
    io.Bytes("fills.patternFirst", f.patternFirst);
    io.Bytes("fills.patternSecond", f.patternSecond);
    io.U16("reserved", set.reserved);
    io.Array("fills.colourFirst", f.colourFirst);
    io.Array("fills.colourSecond", f.colourSecond);
}

// 176 - 168 = 8, just past the places of the utility and the name.
constexpr int kFormAt = kFillSetSize - kFillFormSize; // the fill form in the set's record

// Builds the whole record and keeps its tail, so the form follows any change to the field listing.
// The set's reserved bytes lie inside the form, at 38 and 39, and therefore take part in
// comparisons.
void Fill_EncodeFills(const FILL_SET* set, uint8_t* out) {
    uint8_t rec[kFillSetSize];
    pbase::WriteFields(rec, kFillSetSize, *set);
    std::memcpy(out, rec + kFormAt, kFillFormSize);
}

void Fill_DecodeFills(const uint8_t* in, FILL_SET* set) {
    RPT_FILLS& f = set->fills;
    std::memset(static_cast<void*>(&f), 0, sizeof f);
    f.utilHolder.Initialize(U());
    // The form is put back at its place in an otherwise zero record so that the common reader can
    // be used. Besides the fills this sets the set's reserved member; its name and utility stay as
    // they were.
    uint8_t rec[kFillSetSize] = {};
    std::memcpy(rec + kFormAt, in, kFillFormSize);
    pbase::ReadFields(rec, kFillSetSize, *set);
}

std::string Fill_Layouts() {
    return pbase::LayoutText<FILL_SET>("FILL_SET", kFillSetSize);
}

// ---- One fill set ----

void Fill_InitSet(FILL_SET* set) {
    // Overwrites the set without freeing anything, so a set that already owns a name must go
    // through Fill_FreeSet first. The name is left null for the caller to fill in.
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcInitSet)) return;
    if (!set) return void(Fail(u, kSrcInitSet, 0xD003));
    std::memset(static_cast<void*>(set), 0, sizeof *set);
    set->mu.Initialize(u);
    set->fills.utilHolder.Initialize(u);
    set->fills.fillFlags = 3;
    // No profile file: the built-in lists.
    set->fills.SetDefaults(1, nullptr);
    set->fills.SetDefaults(0, nullptr);
    Leave(u, kSrcInitSet);
}

void Fill_SetFills(FILL_SET* set, const RPT_FILLS* fills) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSetFills)) return;
    if (!set || !fills) return void(Fail(u, kSrcSetFills, 0xD003));
    std::memcpy(static_cast<void*>(&set->fills), fills, sizeof *fills);
    // The copy above also brought over the source's utility holder, so it is set again. The set's
    // name and reserved bytes are not changed.
    set->fills.utilHolder.Initialize(u);
}

// Frees only the name; the set itself belongs to the list, the edit set or the caller's stack.
// With an error pending nothing is freed, which is why cleanup code sets errors aside around this
// call.
void Fill_FreeSet(FILL_SET* set) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFreeSet) || !set) return;
    set->name = FreeBlk(u, set->name);
}

int Fill_IsSame(const FILL_SET* a, const FILL_SET* b) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcIsSame)) return 0;
    // Two null sets are the same, one null set is not. After the names, the encoded forms are
    // compared and not the structs, so utility pointers and padding cannot make equal sets differ.
    if (!a || !b) return !a && !b;
    if (!SameName(a->name, b->name)) return 0;
    uint8_t x[kFillFormSize], y[kFillFormSize];
    Fill_EncodeFills(a, x);
    Fill_EncodeFills(b, y);
    return std::memcmp(x, y, kFillFormSize) == 0;
}

// ---- The list ----

int Fill_NewList(FILL_SET_LIST** out) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNewList)) return TopErr(u);
    if (!out) return Fail(u, kSrcNewList, 0xD002);
    auto* l = AllocBlk<FILL_SET_LIST>(u, sizeof(FILL_SET_LIST));
    if (!l) return Leave(u, kSrcNewList);
    std::memset(static_cast<void*>(l), 0, sizeof *l);
    l->mu.Initialize(u);
    // Room is in file bytes, 5 * 176 = 880, while the array below is allocated by the size of the
    // struct in memory.
    l->room = kFillSetRoom * kFillSetSize;
    l->recs = AllocBlk<FILL_SET>(u, kFillSetRoom * long(sizeof(FILL_SET)));
    if (l->recs) {
        std::memset(static_cast<void*>(l->recs), 0, kFillSetRoom * sizeof(FILL_SET));
        Fill_InitSet(&l->recs[0]);
        l->recs[0].name = DupStr(u, "Standard Set");
        l->count = 1;
    }
    // The code is taken before the cleanup, and the caller's pointer is written only on success.
    if (Pending(u)) {
        int e = Leave(u, kSrcNewList);
        FreeListAside(&l);
        return e;
    }
    *out = l;
    return 0;
}

void Fill_FreeList(FILL_SET_LIST** holder) {
    ListFree(holder, Fill_FreeSet, kSrcFreeList);
}

// The result points into the list's own array, so a change through it changes the project's set,
// and deleting or moving sets can put another set at that address.
FILL_SET* Fill_GetSet(const FILL_SET_LIST* list, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcGetSet) || n == 0) return nullptr;
    if (!list) return Fail(u, kSrcGetSet, 0xD003), nullptr;
    if (n < 0 || n > list->count || !list->recs) return Fail(u, kSrcGetSet, 0xD005), nullptr;
    return &list->recs[n - 1];
}

FILL_SET_LIST* Fill_ProjectList() {
    return static_cast<FILL_SET_LIST*>(Proj_Get()->slot[PS_FILL_SETS]);
}

// On success the name pointer now lives in the list's record, so the caller's is cleared to keep
// the two from freeing the same block. On failure the result is 0 and the name still belongs to
// the caller, who has to free it.
int Fill_Insert(FILL_SET_LIST* list, FILL_SET* set, int position, int noBroadcast) {
    int at = ListInsert(list, set, position, kFillSetMax, kSrcInsert, KIND_FILL_SET, noBroadcast);
    if (at) {
        Grow(list);
        set->name = nullptr;
    }
    return at;
}

int Fill_Delete(FILL_SET_LIST* list, int n) {
    return ListDelete(list, n, kSrcDelete, KIND_FILL_SET, Fill_FreeSet);
}

int Fill_Move(FILL_SET_LIST* list, int to, int from) {
    return ListMove(list, to, from, kSrcMove, KIND_FILL_SET);
}

int Fill_CopyTo(const FILL_SET_LIST* list, FILL_SET* out, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCopyTo)) return TopErr(u);
    if (!list || !out) return Fail(u, kSrcCopyTo, 0xD003);
    if (n < 1 || n > list->count) return Fail(u, kSrcCopyTo, 0xD005);
    std::memcpy(static_cast<void*>(out), &list->recs[n - 1], sizeof *out);
    // The bytes copied above include the list's name pointer; replacing it with a duplicate keeps
    // the two sets from sharing one block. Whatever name the output held before is overwritten,
    // not freed.
    out->name = DupStr(u, list->recs[n - 1].name);
    return Leave(u, kSrcCopyTo);
}

int Fill_CopyList(const FILL_SET_LIST* list, FILL_SET_LIST** out) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCopyList)) return TopErr(u);
    if (!list || !out) return Fail(u, kSrcCopyList, 0xD003);
    auto* l = AllocBlk<FILL_SET_LIST>(u, sizeof(FILL_SET_LIST));
    if (!l) return Leave(u, kSrcCopyList);
    std::memcpy(static_cast<void*>(l), list, sizeof *l);
    // Count starts at 0 and rises as names are duplicated, because the copied records still point
    // at the source's names. If an error stops the loop after two of three sets, count is 2 and
    // the cleanup leaves the third name, which the source still owns, alone.
    l->count = 0;
    l->recs = nullptr;
    if (list->count > 0) {
        l->recs = static_cast<FILL_SET*>(DupBlk(list->recs));
        for (int i = 0; l->recs && i < list->count && !Pending(u); ++i) {
            l->recs[i].name = DupStr(u, list->recs[i].name);
            l->count = int16_t(i + 1);
        }
    }
    if (Pending(u)) {
        int e = Leave(u, kSrcCopyList);
        FreeListAside(&l);
        return e;
    }
    *out = l;
    return 0;
}

int Fill_MatchOldFills(FILL_SET_LIST* list, const uint8_t* old) {
    MORVELL_UTIL* u = U();
    if (Pending(u) || !list || !old) return 0;
    // Widened to the fill form: old bytes 0-33 (flags and patterns) at 4, the
    // colours (old 34-161) at 40, marked as made by the program.
    uint8_t form[kFillFormSize] = {};
    // The old data has no utility place and no reserved bytes: its first 34 bytes land at 4 to 37,
    // bytes 38 and 39 stay zero, and the 128 colour bytes fill 40 to 167.
    std::memcpy(form + 4, old, 34);
    std::memcpy(form + 40, old + 34, kOldFillSize - 34);
    form[4] |= 2;
    // Names are not compared, only the form. The flag set above is part of it, so a set with the
    // same colours but without that flag does not match.
    for (int i = 0; i < list->count; ++i) {
        uint8_t mine[kFillFormSize];
        Fill_EncodeFills(&list->recs[i], mine);
        if (std::memcmp(mine, form, kFillFormSize) == 0) return i + 1;
    }
    FILL_SET s;
    std::memset(static_cast<void*>(&s), 0, sizeof s);
    s.mu.Initialize(u);
    Fill_DecodeFills(form, &s);
    s.name = DupStr(u, "Untitled");
    // Made while a file is read: the project is told nothing.
    int at = Fill_Insert(list, &s, 0, 1);
    if (!at) s.name = FreeBlk(u, s.name);
    return at;
}

// ---- The object tree ----

void Fill_GetTreeText(const FILL_SET_LIST* list, int n, char* out) {
    ListTreeText(list, n, out, "Add New Fill Set", kSrcTreeText);
}

// ---- The project file ----

int Fill_WriteList(const FILL_SET_LIST* list, TILE_RCDIO& io) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcWriteList)) return TopErr(u);
    if (!list) return Fail(u, kSrcWriteList, 0xD003);
    uint32_t cs = 0;
    uint8_t count[2];
    // The checksum runs through the count, the array block and the names in this order, and
    // Fill_ReadList has to take them in the same order to arrive at the same value.
    pbase::StoreI16(count, list->count);
    int rc = io.WriteSized(count, 2, &cs);
    // The whole array block as the file keeps it: the sets, then the room
    // beyond them (zeros: no stale record of a removed set reaches the file).
    int32_t bytes =
        list->room > list->count * kFillSetSize ? list->room : list->count * kFillSetSize;
    // With two sets and room 880, the block is 880 bytes: records at 0 and 176, zeros from 352 on.
    // With no room and no sets a null block is still written, since the reader expects one in this
    // place.
    uint8_t* block = bytes > 0 ? AllocBlk<uint8_t>(u, bytes) : nullptr;
    if (!rc && bytes > 0 && !block) rc = 13;
    if (!rc && block) {
        std::memset(block, 0, size_t(bytes));
        for (int i = 0; i < list->count; ++i)
            EncodeSet(list->recs[i], block + i * kFillSetSize);
    }
    if (!rc) rc = io.WriteBlock(block, &cs);
    block = FreeBlk(u, block);
    for (int i = 0; !rc && i < list->count; ++i)
        rc = TextBlock_Write(io, list->recs[i].name, &cs);
    if (!rc) rc = io.WriteCS(cs);
    if (!rc && Pending(u)) rc = Leave(u, kSrcWriteList);
    return rc;
}

int Fill_ReadList(TILE_RCDIO& io, FILL_SET_LIST** out) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcReadList)) return TopErr(u);
    // The caller's pointer must be null on entry, so a list already held there is not overwritten
    // and lost.
    if (!out || *out) return Fail(u, kSrcReadList, 0xD005);
    uint32_t cs = 0;
    uint8_t rec[2];
    int len = 0;
    if (int rc = io.ReadSized(rec, &len, 2, &cs)) return rc;
    const int count = pbase::LoadI16(rec);
    // The count is checked before it is used to size or index anything.
    if (len != 2 || count < 0 || count > kFillSetMax) return kBad;
    void* h = nullptr;
    int rc = io.ReadBlock(&h, &cs);
    auto* array = static_cast<const uint8_t*>(h);
    const int32_t bytes = BlkSize(h);
    // A block shorter than its sets is damaged.
    if (!rc && bytes < count * kFillSetSize) rc = kBad;
    auto* l = rc ? nullptr : AllocBlk<FILL_SET_LIST>(u, sizeof(FILL_SET_LIST));
    if (!rc && !l) rc = 13;
    if (l) {
        std::memset(static_cast<void*>(l), 0, sizeof *l);
        l->mu.Initialize(u);
        // The block's size in the file is kept as room, so writing the list again gives a block at
        // least as large. The array in memory holds just the sets that were read.
        l->room = bytes;
        if (count > 0) {
            l->recs = AllocBlk<FILL_SET>(u, count * long(sizeof(FILL_SET)));
            if (!l->recs) rc = 13;
        }
    }
    for (int i = 0; !rc && i < count; ++i) {
        FILL_SET* s = &l->recs[i];
        DecodeSet(array + i * kFillSetSize, s);
        // Count takes in the set as soon as it is decoded, with its name still null, and the name
        // is attached before its soundness is checked. A failure at any later step then frees it
        // along with the list.
        l->count = int16_t(i + 1);
        void* name = nullptr;
        rc = io.ReadBlock(&name, &cs);
        s->name = static_cast<char*>(name);
        if (!rc && !TextBlock_IsSound(name)) rc = kBad;
    }
    h = FreeBlk(u, h);
    if (!rc) rc = io.ReadCS(cs);
    if (!rc && Pending(u)) rc = Leave(u, kSrcReadList);
    if (rc) {
        FreeListAside(&l);
        return rc;
    }
    *out = l;
    return 0;
}

// ---- The clipboard ----

int Fill_SizeClip(const FILL_SET_LIST* list, uint32_t format, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSizeClip)) return 0;
    if (format != Clip_FullFormat() || n < 1) return Fail(u, kSrcSizeClip, 0xD005), 0;
    const FILL_SET* s = list && n <= list->count ? &list->recs[n - 1] : nullptr;
    // Has to match what Fill_ToClip writes: a number beyond the list gives a zero record with no
    // name, so only the fixed 182 bytes are counted.
    return kItemSize + (s ? u->SizeClipStr(s->name, CLIP_TERM) : 0);
}

void Fill_ToClip(const FILL_SET_LIST* list, uint32_t format, uint8_t** cursor, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcToClip)) return;
    if (format != Clip_FullFormat() || n < 1) return void(Fail(u, kSrcToClip, 0xD005));
    if (!cursor || !*cursor) return void(Fail(u, kSrcToClip, 0xD002));
    const FILL_SET* s = list && n <= list->count ? &list->recs[n - 1] : nullptr;
    uint8_t img[kFillSetSize] = {};
    if (s) EncodeSet(*s, img);
    Clip_WriteTagged(cursor, kClipTagFillSet, int16_t(n), kFillSetSize, img);
    if (s) u->ToClipStr(cursor, s->name, CLIP_TERM);
    Leave(u, kSrcToClip);
}

int Fill_FromClip(FILL_SET_LIST* list, uint32_t format, const uint8_t** cursor, const uint8_t* end,
                  int position, int mode, pui::Wnd* window) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFromClip)) return 0;
    if (format != Clip_FullFormat() || mode < 1 || mode > 3)
        return Fail(u, kSrcFromClip, 0xD005), 0;
    if (!window) return Fail(u, kSrcFromClip, 0xD001), 0;
    if (!cursor || !*cursor || !end) return Fail(u, kSrcFromClip, 0xD002), 0;
    if (!list) return Fail(u, kSrcFromClip, 0xD003), 0;
    const uint8_t* p = *cursor;
    // 0 means the data holds no fill set here, -2 a damaged item, -1 that nothing was added or
    // matched; a positive result is a set's number. The caller's cursor moves only once the item
    // has been dealt with, so after a failure it still stands at the item's start.
    if (!Clip_HasTag(p, end, kClipTagFillSet)) return 0;
    int16_t srcNum = 0;
    uint8_t img[kFillSetSize];
    // An item that runs past the data or names no fill set is refused whole.
    if (!Clip_ReadTagged(&p, end, kClipTagFillSet, &srcNum, kFillSetSize, img) || srcNum <= 0)
        return -2;
    FILL_SET s;
    DecodeSet(img, &s);
    ClipIn in{p, end};
    s.name = in.Str(kNameMax);
    if (!in.ok || Pending(u)) {
        Leave(u, kSrcFromClip);
        return -2;
    }
    auto drop = [&] {
        if (!Pending(u)) return Fill_FreeSet(&s);
        ErrAside aside;
        Fill_FreeSet(&s);
    };
    int found = 0;
    // The number the set had at its source is tried first, so pasting back into the same project
    // finds the original even when an identical set stands earlier in the list.
    int keep = srcNum <= list->count ? srcNum : 0;
    if (keep && Fill_IsSame(&list->recs[keep - 1], &s)) found = keep;
    for (int i = 1; !found && i <= list->count; ++i)
        if (i != keep && Fill_IsSame(&list->recs[i - 1], &s)) found = i;
    // Mode 3 only looks for a match and never adds. Mode 1 reuses a match and adds otherwise; mode
    // 2 adds in either case, under a copy's name when there is a match.
    if (mode == 3 || (mode == 1 && found)) {
        drop();
        *cursor = in.p;
        return found ? found : -1;
    }
    if (mode == 2 && found) {
        // The new name is made from the old one, so the old block is freed only afterwards.
        char* copy = CopyOfName(s.name);
        s.name = FreeBlk(u, s.name);
        s.name = copy;
    }
    if (App_CheckObjLimit(window, OBJ_FILL_SET, nullptr, nullptr) || Pending(u)) {
        drop();
        return -1;
    }
    int at = Fill_Insert(list, &s, position, 0);
    if (!at) {
        drop();
        return -1;
    }
    *cursor = in.p;
    return at;
}

// ---- The edit set ----

int Fill_BeginEdit(FILL_SET_LIST* list, RPT_EDIT_SET** out, int mode, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcBeginEdit)) return TopErr(u);
    if (!out) return Fail(u, kSrcBeginEdit, 0xD002);
    if (!list) return Fail(u, kSrcBeginEdit, 0xD003);
    if (mode != 1 && mode != 2 && mode != 5) return Fail(u, kSrcBeginEdit, 0xD005);
    auto* set = AllocBlk<RPT_EDIT_SET>(u, sizeof(RPT_EDIT_SET));
    if (!set) return Leave(u, kSrcBeginEdit);
    std::memset(static_cast<void*>(set), 0, sizeof *set);
    set->mu.Initialize(u);
    set->objKind = OBJ_FILL_SET;
    auto* w = AllocBlk<FILL_SET>(u, sizeof(FILL_SET));
    set->work = w;
    // A number outside the list turns an edit or a copy into a new set. With four sets, mode 2 and
    // n = 9 gives a new set with target 5; mode 5 and n = 2 gives a copy of set 2, also with
    // target 5. The list itself is not changed until the commit.
    if (n <= 0 || n > list->count) mode = 1;
    set->target = int16_t(mode == 2 ? n : list->count + 1);
    if (w && mode == 1) {
        set->flags |= kRptEditNew;
        Fill_InitSet(w);
    } else if (w) {
        // Fill_CopyTo can return before it writes anything; the zeros then leave a null name for
        // FreeEditSet rather than a stray pointer.
        std::memset(static_cast<void*>(w), 0, sizeof *w);
        Fill_CopyTo(list, w, n);
        if (mode == 5) {
            set->flags |= kRptEditNew;
            char* copy = CopyOfName(w->name);
            w->name = FreeBlk(u, w->name);
            w->name = copy;
        }
    }
    if (Pending(u)) {
        int e = Leave(u, kSrcBeginEdit);
        FreeEditSet(&set);
        return e;
    }
    *out = set;
    return 0;
}

int Fill_CommitEdit(FILL_SET_LIST* list, RPT_EDIT_SET** holder) {
    MORVELL_UTIL* u = U();
    if (!holder || !*holder) return Fail(u, kSrcCommitEdit, 0xD002);
    if (Refuse(u, kSrcCommitEdit)) return TopErr(u);
    // From here on the edit set is freed whether the commit works or not, so the caller must not
    // use it again.
    RPT_EDIT_SET* set = *holder;
    auto* w = static_cast<FILL_SET*>(set->work);
    int rc = 0;
    if (set->objKind != OBJ_FILL_SET || !w || !list) {
        rc = Fail(u, kSrcCommitEdit, 0xD011);
    } else {
        if (set->flags & kRptEditNew) {
            Fill_Insert(list, w, set->target, 0);
        } else if (set->target >= 1 && set->target <= list->count) {
            FILL_SET* old = &list->recs[set->target - 1];
            Fill_FreeSet(old);
            std::memcpy(static_cast<void*>(old), w, sizeof *old);
            // The list's record now owns the name; without this, FreeEditSet below would free it
            // under the list.
            w->name = nullptr;
            Proj_NotifyItemChanged(KIND_FILL_SET, set->target);
        } else {
            Fail(u, kSrcCommitEdit, 0xD005);
        }
        rc = Leave(u, kSrcCommitEdit);
    }
    FreeEditSet(holder);
    return rc;
}

void Fill_EndEdit(RPT_EDIT_SET** holder) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcEndEdit) || !holder || !*holder) return;
    FreeEditSet(holder);
}

RPT_FILLS* Doc_GetFillSet(const DOCUMENT* doc) {
    if (!doc || Doc_Kind(doc) != DOC_RPT || !doc->rpt) return nullptr;
    // The range is checked here and not left to Fill_GetSet, which would raise an error for a
    // number out of range. The result points into the project's list, not to a copy.
    const FILL_SET_LIST* l = Fill_ProjectList();
    int n = doc->rpt->fillSet;
    // A number the list does not hold chooses nothing: painting goes on.
    if (!l || n < 1 || n > l->count) return nullptr;
    return &l->recs[n - 1].fills;
}
