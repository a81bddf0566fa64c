/*
 * Adds, deletes, moves and copies the scale records of a list, compares and describes scales, and
 * carries the edit of one scale from start to commit. An edit works on a detached record:
 * Scale_EditBegin fills it, Scale_EditCheck tests it, and Scale_EditCommit inserts it or writes it
 * over the old one and updates what depends on it. Records move as raw bytes, so the blocks they
 * point to change owner without being copied. The list operations and the edit's begin, check and
 * commit do nothing while an error is pending; Scale_EditFree still frees.
 */
#include "questionnaire/scale_edit.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "answers/formsel.h"
#include "platform/ui/wnd.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/docnotice.h"
#include "project/projchange.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/qst_tilefit.h"
#include "questionnaire/sc_err.h"
#include "questionnaire/scale_boxlist.h"
#include "questionnaire/scale_file.h"
#include "questionnaire/scale_map.h"
#include "report/rpt_mgr.h"
#include "tiles/tile_ref.h"
#include "tiles/txsty.h"
#include "util/ptc.h"

namespace {
// Passed to ScErr_Report with the error number, so a report shows which operation refused. Both
// delete functions share one, and an error while a list is duplicated can carry the number of the
// record copy it calls.
constexpr uint16_t kSrcInsert = ScSrc(4, 0x90);
constexpr uint16_t kSrcDelete = ScSrc(4, 0x91);
constexpr uint16_t kSrcMove = ScSrc(4, 0x92);
constexpr uint16_t kSrcCopyRecord = ScSrc(4, 0x93);
constexpr uint16_t kSrcDupList = ScSrc(4, 0x94);
constexpr uint16_t kSrcCopyToNew = ScSrc(4, 0x95);
constexpr uint16_t kSrcEditBegin = ScSrc(4, 0x96);
constexpr uint16_t kSrcEditCheck = ScSrc(4, 0x97);
constexpr uint16_t kSrcEditCommit = ScSrc(4, 0x98);
constexpr uint16_t kSrcDescription = ScSrc(4, 0x99);

// Both limits count characters without the closing zero, so buffers need one more.
constexpr int kNameMax = 200;
constexpr int kPickMax = 1000;

// A record's number is its 1-based place in the list, so this must run after each change of order.
// The number is kept in one byte: place 256 would wrap to 0.
void Renumber(SCALE_LIST* list) {
    for (int i = 0; i < list->count; ++i)
        list->recs[i].number = static_cast<uint8_t>(i + 1);
}

// A null source gives null, so optional parts can be copied without a test at each call. The
// result is a separate block that the caller owns.
template <class T> T* Dup(const T* p) {
    T* c = nullptr;
    if (p) ScUtil()->ShoCopy(&c, p);
    return c;
}

LANG_LABEL_SET* DupLabels(const LANG_LABEL_SET* p) {
    LANG_LABEL_SET* c = nullptr;
    if (p) Lang_CopyLabelSet(p, &c);
    return c;
}

// Starting from -1 asks for the first slot in use. Without a project table, or with no slot in
// use, slot 0 stands in, so callers get an index in either case.
int FirstSlot() {
    int slot = -1;
    LANG_TABLE* t = Lang_ProjectTable();
    if (!t || !Lang_NextSlot(t, &slot)) slot = 0;
    return slot;
}

// Plain text of a formatted label, at most n characters.
std::string Plain(const char* ptc, int n) {
    // The buffer starts as zeros and has one place more than n, so the length scan below ends even
    // when nothing is converted. A null label or a no-text mark thus gives an empty string.
    std::string buf(size_t(n) + 1, '\0');
    if (ptc && !Lang_IsNoTextMark(ptc)) ScUtil()->PtcToAnsi(buf.data(), ptc, n);
    buf.resize(std::strlen(buf.c_str()));
    return buf;
}

bool SamePlain(const char* a, const char* b) {
    return PtcEqualOnAnsi(a, b, 1) != 0;
}

// A null text equals an empty one here and in SameExact; the two differ only in that this one
// ignores case.
bool SameText(const char* a, const char* b) {
    return MORVELL_UTIL::StrCmpi(a ? a : "", b ? b : "") == 0;
}

bool SameExact(const char* a, const char* b) {
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

// Bit n of a bit set held in a block that may be short or missing.
bool BitOf(const uint8_t* set, int n) {
    // Reading past the block counts as a clear bit. Bit 10, for example, is mask 4 in byte 1, so a
    // block of one byte answers false for it.
    if (!set || n / 8 >= ScUtil()->ShoSize(set)) return false;
    return set[n / 8] & (1 << (n % 8));
}

// Compares bit by bit through BitOf rather than by block, so a missing set equals one that is all
// clear, and stray bits from n upwards make no difference.
bool SameBits(const uint8_t* a, const uint8_t* b, int n) {
    for (int i = 0; i < n; ++i)
        if (BitOf(a, i) != BitOf(b, i)) return false;
    return true;
}

// The first n bytes of two blocks, a missing or short block read as zeros.
bool SameBytes(const void* a, const void* b, int n) {
    // The real block sizes bound the reads below. A missing block therefore equals a block of
    // zeros, and a 4-byte block equals an 8-byte one whose last 4 bytes are zero.
    int32_t na = a ? ScUtil()->ShoSize(a) : 0, nb = b ? ScUtil()->ShoSize(b) : 0;
    const uint8_t* x = static_cast<const uint8_t*>(a);
    const uint8_t* y = static_cast<const uint8_t*>(b);
    for (int i = 0; i < n; ++i)
        if ((i < na ? x[i] : 0) != (i < nb ? y[i] : 0)) return false;
    return true;
}

// Labels 0..n-1 of two sets in one slot as plain text, without regard to case.
bool SameLabelsInSlot(const LANG_LABEL_SET* a, const LANG_LABEL_SET* b, int slot, int n,
                      const uint8_t* skip = nullptr) {
    for (int i = 0; i < n; ++i) {
        // Only the skipped labels may differ; both sets are read at the same index, so the order
        // of labels matters.
        if (BitOf(skip, i)) continue;
        if (!SamePlain(Lang_GetLabel(a, slot, i, 1), Lang_GetLabel(b, slot, i, 1))) return false;
    }
    return true;
}

// The lists of two label sets: in every slot, or in the slots in use.
bool SameLabelSets(const LANG_LABEL_SET* a, const LANG_LABEL_SET* b, bool inUseOnly) {
    if (inUseOnly) return Lang_IsSameLabelsInUse(Lang_ProjectTable(), a, b) != 0;
    return Lang_IsSameLabelSet(a, b) != 0;
}

bool HasLabelKinds(int kind) {
    return kind == SC_RATING || kind == SC_CHECKBOX || kind == SC_RANK;
}

// The set's fields sit at 4-byte places: freed through a local holder.
void FreeRecordBlock(SC_EDIT_SET* set) {
    // Frees the record's own block and nothing it points to. Call Scale_FreeParts first, unless
    // the parts have passed to a list.
    SCALE_RCD* r = set->rcd;
    ScUtil()->ShoFree(&r);
    set->rcd = nullptr;
}

} // namespace

// ---- List operations ----

int Scale_InsertRecord(SCALE_LIST* list, SCALE_RCD* rcd, int position, int quiet) {
    // Takes over the parts of rcd by a byte copy and returns the position used, or 0 on failure.
    // After success the caller must not free those parts; after failure they are still the
    // caller's. A position of 0 or below, or past the end, appends.
    if (ScErr_Pending()) return 0;
    if (!list || !rcd) {
        ScErr_Report(kSrcInsert, list ? MVERR_NULL_ARG : MVERR_NULL_OBJECT);
        return 0;
    }
    if (list->count >= kScListMax) {
        ScErr_Report(kSrcInsert, 0xD009);
        return 0;
    }
    if (position <= 0 || position > list->count) position = list->count + 1;
    // Nothing may be put among the fixed scales at the head of the list. With 2 fixed scales the
    // lowest position accepted is 3.
    if (position <= list->fixed) {
        ScErr_Report(kSrcInsert, MVERR_RANGE);
        return 0;
    }
    Scale_SetAnsSize(rcd);
    // The block may move as it grows, so a record pointer taken from this list before the call
    // must be fetched again afterwards.
    SC_RESIZE_FIELD(list->recs, static_cast<int32_t>((list->count + 1) * sizeof(SCALE_RCD)));
    if (!list->recs || ScErr_Pending()) return 0;
    // Opens the gap. With 5 scales and position 3, records 3 to 5 move up one place, 5 - 3 + 1 = 3
    // of them; appending at position 6 moves none.
    std::memmove(static_cast<void*>(&list->recs[position]), &list->recs[position - 1],
                 sizeof(SCALE_RCD) * size_t(list->count - position + 1));
    std::memcpy(static_cast<void*>(&list->recs[position - 1]), rcd, sizeof *rcd);
    ++list->count;
    Renumber(list);
    // Quiet is for a list the project does not refer to, such as the one filled by
    // Scale_CopyToNewList: its positions must not shift the project's references. In
    // Proj_RenumberItems a from of 0 stands for a new item.
    if (!quiet) {
        Proj_RenumberItems(KIND_SCALE, 0, position);
        Proj_NotifyItemChanged(KIND_SCALE, position);
    }
    return position;
}

namespace {
// Does the removal without asking whether it is allowed; the two delete functions make their
// checks first. The parts must be freed before the records behind close the gap, as the move
// overwrites the only pointers to them.
void RemoveAt(SCALE_LIST* list, int n) {
    Scale_FreeParts(&list->recs[n - 1], -1);
    std::memmove(static_cast<void*>(&list->recs[n - 1]), &list->recs[n],
                 sizeof(SCALE_RCD) * size_t(list->count - n));
    --list->count;
    // After the move the last place still holds the same pointers as the record before it. Zeroing
    // it leaves each block with one owner.
    std::memset(static_cast<void*>(&list->recs[list->count]), 0, sizeof(SCALE_RCD));
    Renumber(list);
    // A target of 0 tells the project that the item is gone and that those behind it move down by
    // one.
    Proj_RenumberItems(KIND_SCALE, n, 0);
}
} // namespace

// Refuses fixed, protected and used scales. The in-use test can raise an error itself, and that
// one is kept rather than replaced by the in-use error.
void Scale_Delete(SCALE_LIST* list, int n) {
    if (ScErr_Pending()) return;
    if (!list) {
        ScErr_Report(kSrcDelete, MVERR_NULL_OBJECT);
        return;
    }
    SCALE_RCD* s = Scale_GetRecord(list, n);
    if (!s || n <= list->fixed || (s->flags & kScProtected)) {
        ScErr_Report(kSrcDelete, MVERR_RANGE);
        return;
    }
    if (Proj_IsItemInUse(KIND_SCALE, n)) {
        if (!ScErr_Pending()) ScErr_Report(kSrcDelete, 0xD010);
        return;
    }
    if (!ScErr_Pending()) RemoveAt(list, n);
}

// Removes scale 1 even when it is fixed or protected, which Scale_Delete refuses; use by the
// project still prevents it. The list's count of fixed scales is left as it was.
void Scale_DeleteFirst(SCALE_LIST* list) {
    if (ScErr_Pending()) return;
    if (!list || list->count < 1) {
        ScErr_Report(kSrcDelete, list ? MVERR_RANGE : MVERR_NULL_OBJECT);
        return;
    }
    if (Proj_IsItemInUse(KIND_SCALE, 1)) {
        if (!ScErr_Pending()) ScErr_Report(kSrcDelete, 0xD010);
        return;
    }
    if (!ScErr_Pending()) RemoveAt(list, 1);
}

// Moves a scale so that it stands before position to, counted in the order before the move. A to
// of 0 or below, or past the end, means the end of the list. Fixed scales neither move nor give
// way.
void Scale_Move(SCALE_LIST* list, int to, int from) {
    if (ScErr_Pending()) return;
    if (!list) {
        ScErr_Report(kSrcMove, MVERR_NULL_OBJECT);
        return;
    }
    if (to <= 0 || to > list->count) to = list->count + 1;
    if (from <= list->fixed || from > list->count || to <= list->fixed) {
        ScErr_Report(kSrcMove, MVERR_RANGE);
        return;
    }
    // Before position to: a scale moved down lands one place above it.
    int at = to > from ? to - 1 : to;
    // Moving a scale before itself or before its next neighbour changes nothing: from 2 to 3 gives
    // at = 2.
    if (at == from) return;
    SCALE_RCD moving;
    std::memcpy(static_cast<void*>(&moving), &list->recs[from - 1], sizeof moving);
    // With from 2 and to 5, at is 4: records 3 and 4 drop to 2 and 3, and the saved one goes to 4.
    // With from 5 and to 2, records 2 to 4 rise by one instead.
    if (at > from)
        std::memmove(static_cast<void*>(&list->recs[from - 1]), &list->recs[from],
                     sizeof(SCALE_RCD) * size_t(at - from));
    else
        std::memmove(static_cast<void*>(&list->recs[at]), &list->recs[at - 1],
                     sizeof(SCALE_RCD) * size_t(from - at));
    std::memcpy(static_cast<void*>(&list->recs[at - 1]), &moving, sizeof moving);
    Renumber(list);
    // The project gets to, the before-position, and not the final place in at.
    Proj_RenumberItems(KIND_SCALE, from, to);
}

// Overwrites dst without freeing anything, so dst must not own parts beforehand. The renumbering
// map goes along only when withMap is set.
void Scale_CopyBoxes(const SC_BOXES* src, SC_BOXES* dst, int withMap) {
    if (ScErr_Pending() || !src || !dst) return;
    std::memcpy(static_cast<void*>(dst), src, sizeof *dst);
    // The byte copy also brought the source's pointers. They are dropped before the parts are
    // duplicated, or both blocks would own the same memory.
    Scale_ClearBoxRefs(dst);
    dst->mu.Initialize(ScUtil());
    dst->labels = DupLabels(src->labels);
    dst->noAnswer = Dup(src->noAnswer);
    dst->values = Dup(src->values);
    dst->legends = Dup(src->legends);
    if (withMap) dst->renumber = Dup(src->renumber);
}

// Makes an independent copy of scale n in out, whose earlier parts are overwritten and not freed.
// Only the label sets and boxes that belong to the scale's kind are copied, so leftovers of
// another kind stay behind. Fixed scales are refused, which is why the list copies below lower the
// list's fixed count for a while.
void Scale_CopyRecord(SCALE_LIST* list, SCALE_RCD* out, int n, int withMap) {
    if (ScErr_Pending()) return;
    const SCALE_RCD* s = Scale_GetRecord(list, n);
    if (!s || !out || n <= list->fixed) {
        ScErr_Report(kSrcCopyRecord, !out ? MVERR_NULL_ARG : MVERR_RANGE);
        return;
    }
    std::memcpy(static_cast<void*>(out), s, sizeof *out);
    Scale_ClearRefs(out);
    // The copy keeps the flag bits a read would cut, as the source has them.
    out->flags = s->flags;
    out->rankFlags = s->rankFlags;
    out->mu.Initialize(ScUtil());
    out->name = Dup(s->name);
    int kind = Scale_Kind(s);
    if (kind == SC_RATING) out->endLabels = DupLabels(s->endLabels);
    if (kind == SC_RANK) {
        out->rankLabels = DupLabels(s->rankLabels);
        out->rankValues = Dup(s->rankValues);
        out->rankLegends = Dup(s->rankLegends);
    }
    if (kind == SC_CHECKBOX && s->boxes) {
        SC_BOXES* b = nullptr;
        if (ScUtil()->ShoAlloc(&b, sizeof(SC_BOXES))) Scale_CopyBoxes(s->boxes, b, withMap);
        out->boxes = b;
    }
    out->pattern = Dup(s->pattern);
    SCALE_IMPEXP_MAPS* maps = nullptr;
    Scale_CopyImpExpMaps(s->maps, &maps);
    out->maps = maps;
    out->naLabel = Dup(s->naLabel);
}

// Duplicates a whole list, with fixed scales and renumbering maps. *out must be null on entry.
// After an error the list made so far stays in *out, so the caller has to free it.
void Scale_DupList(SCALE_LIST* list, SCALE_LIST** out) {
    if (ScErr_Pending()) return;
    if (!list || !out || *out) {
        ScErr_Report(kSrcDupList, !list ? MVERR_NULL_OBJECT : MVERR_RANGE);
        return;
    }
    Scale_CreateList(out);
    SCALE_LIST* l = *out;
    if (!l) return;
    int16_t fixed = list->fixed;
    list->fixed = 0; // the fixed scales are copied too
    if (list->count) {
        // A new block reads zero.
        ScUtil()->ShoAlloc(&l->recs, static_cast<int32_t>(list->count * sizeof(SCALE_RCD)));
    }
    for (int n = 1; l->recs && n <= list->count && !ScErr_Pending(); ++n) {
        Scale_CopyRecord(list, &l->recs[n - 1], n, 1);
        // The count grows with each record, so a list cut short by an error covers the record just
        // tried and none of the empty ones behind it.
        l->count = static_cast<int16_t>(n);
    }
    // Put back even after an error, or the source list would lose the guard on its fixed scales.
    list->fixed = fixed;
    l->fixed = fixed;
    l->reserved = list->reserved;
}

// Returns 13 when the new list could not be made and 0 in all other cases, errors included, so the
// caller must look at the error status too. Unlike Scale_DupList it leaves the renumbering maps
// out and frees the new list when a copy fails.
int Scale_CopyToNewList(SCALE_LIST* list, SCALE_LIST** out) {
    if (ScErr_Pending()) return 0;
    if (!list || !out || *out) {
        ScErr_Report(kSrcCopyToNew, !list ? MVERR_NULL_OBJECT : MVERR_RANGE);
        return 0;
    }
    Scale_CreateList(out);
    if (!*out) {
        // Not created: the caller hears 13 and no error stays behind.
        if (ScErr_Pending()) ScUtil()->ErrStat_Clear(3);
        return 13;
    }
    int16_t fixed = list->fixed;
    list->fixed = 0;
    for (int n = 1; n <= list->count && !ScErr_Pending(); ++n) {
        SCALE_RCD r;
        Scale_CopyRecord(list, &r, n, 0);
        // A successful insert hands the parts of r to the new list. Only when the copy or the
        // insert fails are they still held here and in need of freeing.
        if (ScErr_Pending() || !Scale_InsertRecord(*out, &r, 0, 1)) Scale_FreeParts(&r, -1);
    }
    list->fixed = fixed;
    if (ScErr_Pending()) {
        Scale_FreeList(out);
        return 0;
    }
    return 0;
}

// Cuts the name at 200 characters; a null text gives an empty name.
void Scale_SetName(SCALE_RCD* s, const char* text) {
    if (ScErr_Pending() || !s) return;
    char buf[kNameMax + 1];
    ScUtil()->StrCpy(buf, text ? text : "", kNameMax);
    // The string copy may replace the block, so it works on a local pointer that is then written
    // back to the record.
    char* name = s->name;
    ScUtil()->ShoStrCpy(&name, buf);
    s->name = name;
}

void Scale_ExtendLabelSets(SCALE_LIST* list) {
    const LANG_TABLE* table = Lang_ProjectTable();
    if (ScErr_Pending() || !list || !table) return;
    for (int n = 1; n <= list->count && !ScErr_Pending(); ++n) {
        SCALE_RCD* s = Scale_GetRecord(list, n);
        bool any = false;
        // Extending may replace the set, so the pointer is handed back and must be stored again. A
        // missing set stays missing and does not count as a change.
        auto extend = [&](LANG_LABEL_SET* set) {
            if (!set) return set;
            Lang_ExtendLabelSet(table, &set);
            any = true;
            return set;
        };
        s->endLabels = extend(s->endLabels);
        s->rankLabels = extend(s->rankLabels);
        if (s->boxes) s->boxes->labels = extend(s->boxes->labels);
        // One notice per scale, however many of its sets were extended.
        if (any) Proj_NotifyItemChanged(KIND_SCALE, n);
    }
}

// ---- Comparisons ----

int Scale_IsAnsCompatible(const SCALE_RCD* a, const SCALE_RCD* b, int withFilters) {
    // Tests whether answers on the two scales mean the same, which is looser than
    // Scale_IsSameScale: names, number limits and number formats do not count, and labels are
    // compared in the first slot in use only. withFilters adds the input filters to the test.
    if (!a || !b || Scale_Kind(a) != Scale_Kind(b) || a->ansSize != b->ansSize) return 0;
    int slot = FirstSlot();
    bool ok = false;
    switch (Scale_Kind(a)) {
    case SC_WRITTEN:
        ok = (a->flags & 0x780) == (b->flags & 0x780) &&
             (!withFilters ||
              (((a->flags ^ b->flags) & 0x7800) == 0 && SameExact(a->pattern, b->pattern)));
        break;
    case SC_NUMBERS:
        ok = !withFilters || SameExact(a->pattern, b->pattern);
        break;
    case SC_RATING:
        ok = a->rateMin == b->rateMin && a->rateMax == b->rateMax &&
             Scale_HasNa(a) == Scale_HasNa(b) &&
             SameLabelsInSlot(a->endLabels, b->endLabels, slot, 3);
        break;
    case SC_CHECKBOX: {
        const SC_BOXES* x = a->boxes;
        const SC_BOXES* y = b->boxes;
        int n = a->boxCount;
        // The order of tests matters: box counts must agree before n is used for both, and the
        // no-answer bits must agree before those of x alone decide which labels to skip.
        ok = x && y && n == b->boxCount &&
             ((x->flags ^ y->flags) & (kBoxMulti | kBoxOrderMask)) == 0 &&
             Scale_HasNa(a) == Scale_HasNa(b) && Scale_HasOther(a) == Scale_HasOther(b) &&
             SameBits(x->noAnswer, y->noAnswer, n) &&
             SameLabelsInSlot(x->labels, y->labels, slot, n, x->noAnswer);
        break;
    }
    case SC_DATETIME:
        ok = Scale_SameFmtParts(&a->dtFmt, &b->dtFmt) &&
             (!withFilters || SameExact(a->pattern, b->pattern));
        break;
    case SC_RANK:
        ok = Scale_RankCount(a) == Scale_RankCount(b) && Scale_HasNa(a) == Scale_HasNa(b) &&
             (!withFilters || ((a->rankFlags ^ b->rankFlags) & 0x1C) == 0) &&
             SameLabelsInSlot(a->rankLabels, b->rankLabels, slot, Scale_RankCount(a));
        break;
    }
    // Each labelled kind has already required both scales to agree on having a not-applicable
    // answer, so testing a is enough before the two labels are compared.
    if (ok && HasLabelKinds(Scale_Kind(a)) && Scale_HasNa(a) && !SamePlain(a->naLabel, b->naLabel))
        ok = false;
    return ok ? 1 : 0;
}

// Compares the definitions, setting by setting, for the kind of scale at hand. Two null records
// count as the same, one null record does not.
int Scale_IsSameScale(const SCALE_RCD* a, const SCALE_RCD* b) {
    if (!a || !b) return !a && !b;
    int kind = Scale_Kind(a);
    if (kind != Scale_Kind(b) || !SameText(a->name, b->name)) return 0;
    // Tests shared by the kinds with labels. They run last, once the cheaper comparisons have
    // passed.
    auto tail = [&]() {
        return Scale_IsSameImpExpMaps(a->maps, b->maps) && SameText(a->naLabel, b->naLabel);
    };
    switch (kind) {
    case SC_WRITTEN: {
        uint32_t type = a->flags & 0x780;
        if (type == 0x80 || type == 0x100)
            return ((a->flags ^ b->flags) & 0x17800) == 0 && SameText(a->pattern, b->pattern);
        return type == (b->flags & 0x780);
    }
    case SC_NUMBERS:
        // Limits are compared as raw bytes, so they match only when stored identically, whatever
        // value they hold.
        return std::memcmp(&a->numMin, &b->numMin, 4) == 0 &&
               std::memcmp(&a->numMax, &b->numMax, 4) == 0 &&
               Scale_IsSameNumFmt(&a->numFmt, &b->numFmt) && SameText(a->pattern, b->pattern);
    case SC_RATING:
        return a->rateMin == b->rateMin && a->rateMax == b->rateMax &&
               Scale_HasNa(a) == Scale_HasNa(b) && ((a->rankFlags ^ b->rankFlags) & 1) == 0 &&
               SameLabelSets(a->endLabels, b->endLabels, false) && tail();
    case SC_CHECKBOX: {
        const SC_BOXES* x = a->boxes;
        const SC_BOXES* y = b->boxes;
        int n = a->boxCount;
        if (!x || !y || n != b->boxCount || Scale_HasNa(a) != Scale_HasNa(b) ||
            ((x->flags ^ y->flags) & 0x26) != 0 || !SameLabelSets(x->labels, y->labels, false) ||
            !SameBytes(x->legends, y->legends, 2 * n) || !SameBits(x->noAnswer, y->noAnswer, n))
            return 0;
        // The order decides what else counts: unordered boxes compare the multi and other flags,
        // ascending and descending ones the first-is-best flag, and set values the 4-byte value of
        // each box.
        int order = Scale_BoxOrder(a);
        if (order == 0 && ((x->flags ^ y->flags) & (kBoxMulti | kBoxOther))) return 0;
        if ((order == 1 || order == 2) && ((x->flags ^ y->flags) & kBoxFirstBest)) return 0;
        if (order == 3 && !SameBytes(x->values, y->values, 4 * n)) return 0;
        return tail();
    }
    case SC_DATETIME:
        // The formats are compared first, so the format of a can then be used to read the limits
        // of both scales.
        return Scale_IsSameDateFmt(a->dtFmt.date, b->dtFmt.date) &&
               Scale_IsSameTimeFmt(a->dtFmt.time, b->dtFmt.time) &&
               Scale_CmpDateTimeAns(&a->dtFmt, &a->dtMin, &a->dtFmt, &b->dtMin) == 0 &&
               Scale_CmpDateTimeAns(&a->dtFmt, &a->dtMax, &a->dtFmt, &b->dtMax) == 0 &&
               SameText(a->pattern, b->pattern);
    case SC_RANK: {
        int r = Scale_RankCount(a);
        return r == Scale_RankCount(b) && ((a->rankFlags ^ b->rankFlags) & 0x1C) == 0 &&
               Scale_HasNa(a) == Scale_HasNa(b) &&
               SameLabelSets(a->rankLabels, b->rankLabels, true) &&
               SameBytes(a->rankValues, b->rankValues, 4 * r) &&
               SameBytes(a->rankLegends, b->rankLegends, 2 * r) && tail();
    }
    }
    return 1;
}

// ---- Texts ----

namespace {

// Labels one per line; with n at or above the budget the first lines - 2
// and then the number left out.
void AppendLabelList(std::string& t, const LANG_LABEL_SET* set, int slot, int n, int lines) {
    // With 9 labels and a budget of 6 lines, 4 are listed and the text ends with 5 more. The 0
    // keeps a budget below 2 from giving a negative count.
    int listed = n < lines ? n : (lines - 2 > 0 ? lines - 2 : 0);
    for (int i = 0; i < listed; ++i)
        t += Plain(Lang_GetLabel(set, slot, i, 1), 50) + "\r\n    ";
    if (listed < n) {
        char more[40];
        std::snprintf(more, sizeof more, "   ...and %d more ", n - listed);
        t += more;
    }
}

std::string WrittenDescription(const SCALE_RCD* s) {
    uint32_t type = s->flags & 0x180;
    // A pattern takes precedence over a smart filter, and a smart filter over the plain answer
    // type tested further down.
    if (s->pattern && s->pattern[0])
        return std::string("Pattern fixed written answer using the filter:\r\n    ") + s->pattern +
               (type == 0x180 ? "\r\n\r\nFor non-repeating answers unique to each respondent."
                              : "\r\n\r\nCountable into virtual checkboxes for reports.");
    // The filter number sits in bits 11 to 14: flags of 0x1000 give 2, the PIN text. A number
    // without a case here falls through to the texts by answer type.
    switch ((s->flags >> 11) & 0xF) {
    case 1:
        return "Smart input filter accepting only e-mail addresses fitting the standard rules for "
               "format and permitted characters.";
    case 2:
    case 3:
        return "Smart input filter accepting only legally formatted Morvell 4 or 5 letter PINs.";
    case 4:
        return "Smart input filter accepting ZIP 5, ZIP 5-4, or Canadian postal codes.";
    }
    if (type == 0x180)
        return "Use for written answers unique to each respondent up to 10,000 characters each."
               "  Will not be automatically counted in reports, but accessible as text or with "
               "keyword searches."
               "\r\n\r\nMay be short answers, like names or addresses, or longer comments and memo "
               "responses.";
    std::string t = "Use for repeated short answers (under 200 characters each), which can be "
                    "automatically counted into virtual checkboxes."
                    "\r\n\r\nExamples: ID codes or names of departments, trainers or doctors.";
    if (type == 0x100)
        t += "\r\n\r\nPermits more than one answer, reserving semicolons as answer separators.";
    else
        t += "\r\n\r\nSingle answer per respondent, which will be more efficient than the short "
             "multi-answer if sufficient for this question.";
    return t;
}

} // namespace

// Writes the description to out, which must hold 1,001 characters. Out is emptied before the error
// test, so the caller has a valid string even when nothing is written.
void Scale_FmtDescriptionText(const SCALE_RCD* s, int slot, int lines, char* out) {
    if (!out) return;
    out[0] = 0;
    if (ScErr_Pending()) return;
    std::string t;
    size_t limit = 1000;
    char head[80];
    switch (Scale_Kind(s)) {
    case 0:
        // Kind 0 covers both a null record and a scale without a kind; only the first gets a text.
        t = s ? "" : "No scale selected";
        break;
    case SC_WRITTEN:
        t = WrittenDescription(s);
        break;
    case SC_NUMBERS:
        t = "Numbers";
        break;
    case SC_DATETIME:
        t = "Dates and/or Times";
        break;
    case SC_RATING:
        if (!s->endLabels) {
            std::snprintf(head, sizeof head, "Rating from %d to %d, unlabeled.", s->rateMin,
                          s->rateMax);
            t = head;
        } else {
            std::snprintf(head, sizeof head, "Rating from %d to %d", s->rateMin, s->rateMax);
            t = std::string(head) + " labeled:\r\n    ";
            for (int i = 0; i < 3; ++i)
                t += (i ? ",\r\n    " : "") + Plain(Lang_GetLabel(s->endLabels, slot, i, 1), 50);
        }
        break;
    case SC_CHECKBOX: {
        int order = Scale_BoxOrder(s);
        t = std::string("Checkboxes, ") +
            (order == 1   ? "Ascending values"
             : order == 2 ? "Descending values"
             : order == 3 ? "Set values"
                          : "Unordered") +
            (Scale_IsMulti(s) ? ", Multi-ans:\r\n    " : ":\r\n    ");
        int n = s->boxCount;
        AppendLabelList(t, s->boxes ? s->boxes->labels : nullptr, slot, n, lines);
        // Added only when the list above was cut short, that is from n equal to lines upwards.
        if (n >= lines && Scale_HasOther(s)) t += "+ Other";
        limit = 600;
        break;
    }
    case SC_RANK:
        std::snprintf(head, sizeof head, "Forced rank %d best:\r\n    ", Scale_RankCount(s));
        t = head;
        AppendLabelList(t, s->rankLabels, slot, Scale_RankCount(s), lines);
        limit = 499;
        break;
    }
    // Long labels are fitted: the text stops at its room.
    if (t.size() > limit) t.resize(limit);
    std::memcpy(out, t.c_str(), t.size() + 1);
}

void Scale_SetDescriptionText(const SCALE_RCD* s, pui::Wnd* window, int slot, int lines) {
    if (ScErr_Pending()) return;
    if (!window) {
        ScErr_Report(kSrcDescription, MVERR_NULL_ARG);
        return;
    }
    // Sized for the largest limit of Scale_FmtDescriptionText, 1,000 characters, and the closing
    // zero.
    char text[1001];
    Scale_FmtDescriptionText(s, slot, lines, text);
    window->SetText(text);
}

// Gives the line for a pick list; out must hold 1,001 characters. A number without a record gives
// the entry for adding a scale, in keeping with Scale_EditBegin, which starts a new scale for a
// number outside the list.
void Scale_GetPickText(const SCALE_LIST* list, int n, int /*slot*/, char* out) {
    if (!out) return;
    out[0] = 0;
    if (ScErr_Pending()) return;
    const SCALE_RCD* s = Scale_GetRecord(list, n);
    if (!s) {
        std::strcpy(out, "Add New Scale");
        return;
    }
    int len = std::snprintf(out, kPickMax + 1, "%d: ", n);
    // The name gets what the number leaves: for scale 12 the prefix takes 4 characters and the
    // name may take 996.
    ScUtil()->StrCpy(out + len, s->name ? s->name : "", kPickMax - len);
}

// ---- Editing one scale ----

namespace {

// Ends an edit in any state, half-built ones included. A record supplied by the caller is only
// unlinked, with its parts left in place; a record made by the edit is freed along with its parts.
void FreeSet(SC_EDIT_SET** holder) {
    SC_EDIT_SET* set = *holder;
    if (!set) return;
    if (set->rcd) {
        if (set->ownsRecord) {
            Scale_FreeParts(set->rcd, -1);
            FreeRecordBlock(set);
        }
        set->rcd = nullptr;
    }
    BOX_EDIT_LIST* boxes = set->boxList; // the set's fields sit at 4-byte places
    Scale_FreeBoxEditList(&boxes);
    set->boxList = boxes;
    ScUtil()->ShoFree(holder);
}

// Returns 1 as soon as one of the first n labels is missing, empty as plain text or longer than
// 200 characters.
int LabelFails(const LANG_LABEL_SET* set, int slot, int n) {
    for (int i = 0; i < n; ++i) {
        const char* l = Lang_GetLabel(set, slot, i, 0);
        if (!l || Lang_IsNoTextMark(l)) return 1;
        // Converted with room for 1,000 characters: cut at 200, a label that is too long would
        // pass the length test.
        std::string p = Plain(l, 1000);
        if (p.empty() || p.size() > 200) return 1;
    }
    return 0;
}

// Returns 0 for a valid record, otherwise a number that tells the caller which rule failed. Labels
// are checked in the first slot in use only, so those of other languages can be incomplete.
int CheckRecord(const SCALE_RCD* s) {
    int slot = FirstSlot();
    switch (Scale_Kind(s)) {
    case SC_NUMBERS:
        // Limits are tested only when both are set. Equal number limits fail, while equal date
        // limits in the next case pass.
        if (!Scale_IsNoValue(s->numMin) && !Scale_IsNoValue(s->numMax) && !(s->numMin < s->numMax))
            return 1;
        return 0;
    case SC_DATETIME:
        if (Scale_AnsIsSet(&s->dtMin) && Scale_AnsIsSet(&s->dtMax) &&
            Scale_CmpDateTimeAns(&s->dtFmt, &s->dtMax, &s->dtFmt, &s->dtMin) < 0)
            return 2;
        return 0;
    case SC_RATING:
        if (s->rateMin == kScRatingEmpty || s->rateMax == kScRatingEmpty ||
            s->rateMin >= s->rateMax)
            return 4;
        // A rating from 1 to 250 passes with a difference of 249; one from 0 to 250 fails.
        if (s->rateMax - s->rateMin >= 250) return 10;
        for (int i = 0; s->endLabels && i < 3; ++i)
            if (Plain(Lang_GetLabel(s->endLabels, slot, i, 1), 1000).size() > 200) return 17;
        return 0;
    case SC_CHECKBOX: {
        int n = s->boxCount;
        if (n <= 0) return 5;
        if (n > kScMaxBoxes) return 6;
        int order = Scale_BoxOrder(s);
        // Ascending and descending values are counted from box to box, so no box may be marked as
        // no answer.
        if ((order == 1 || order == 2) && s->boxes)
            for (int i = 0; i < n; ++i)
                if (BitOf(s->boxes->noAnswer, i)) return 9;
        if (LabelFails(s->boxes ? s->boxes->labels : nullptr, slot, n)) return 15;
        return 0;
    }
    case SC_RANK:
        if (Scale_RankCount(s) <= 0) return 12;
        if (LabelFails(s->rankLabels, slot, Scale_RankCount(s))) return 16;
        return 0;
    case SC_WRITTEN:
        if (!(s->flags & 0x780)) return 13;
        // Bit 16 marks a scale that is fixed by its pattern.
        if ((s->flags & 0x10000) && (!s->pattern || !s->pattern[0])) return 14;
        return 0;
    }
    return 7;
}

} // namespace

// Starts an edit in *holder, ending the one already there. Mode 1 makes a new scale and mode 5 a
// copy of scale n; other modes edit scale n itself. A supplied record is allowed with mode 1 only
// and remains the caller's until the commit succeeds.
void Scale_EditBegin(SCALE_LIST* list, SC_EDIT_SET** holder, int* mode, int n,
                     SCALE_RCD* supplied) {
    if (ScErr_Pending()) return;
    if (!list || !holder || !mode) {
        ScErr_Report(kSrcEditBegin, !list ? MVERR_NULL_OBJECT : MVERR_NULL_ARG);
        return;
    }
    if (supplied && *mode != 1) {
        ScErr_Report(kSrcEditBegin, MVERR_RANGE);
        return;
    }
    if (n < 1 || n > list->count) {
        *mode = 1;
        // The caller's mode is changed as well, so it learns that the edit now makes a new scale
        // at the end of the list.
        n = list->count + 1;
    }
    if (*holder) {
        bool foreign = (*holder)->kind != kScEditKind;
        FreeSet(holder);
        if (foreign) {
            ScErr_Report(kSrcEditBegin, MVERR_RANGE);
            return;
        }
    }
    SC_EDIT_SET* set = nullptr;
    if (!ScUtil()->ShoAlloc(&set, sizeof(SC_EDIT_SET))) return;
    std::memset(static_cast<void*>(set), 0, sizeof *set);
    set->kind = kScEditKind;
    *holder = set;
    if (supplied)
        set->rcd = supplied;
    else {
        SCALE_RCD* r = nullptr;
        if (!ScUtil()->ShoAlloc(&r, sizeof(SCALE_RCD))) {
            FreeSet(holder);
            return;
        }
        set->rcd = r;
        set->ownsRecord = true;
        Scale_InitRecord(r, -1, 0);
    }
    const SCALE_RCD* src = Scale_GetRecord(list, n);
    bool fail = false;
    if (*mode == 1) {
        // Flag 1 makes the commit insert the record instead of writing over an existing one.
        set->flags |= 1;
        // A new scale cannot go among the fixed ones: with 2 fixed scales and n = 1 the target
        // becomes 3.
        set->target = n > list->fixed ? n : list->fixed + 1;
        if (!supplied) Scale_InitRecord(set->rcd, SC_CHECKBOX, 1);
    } else if (!src || n <= list->fixed || (*mode != 5 && (src->flags & kScProtected))) {
        fail = true;
    } else {
        // Scale_CopyRecord overwrites the record without freeing, so whatever the first set-up
        // left in it has to go first.
        Scale_FreeParts(set->rcd, -1);
        Scale_CopyRecord(list, set->rcd, n, 1);
        Scale_InitRecord(set->rcd, Scale_Kind(set->rcd), 0);
        // Only mode 5 gets this far with a protected scale. The copy loses the mark, so it can be
        // edited and deleted like an ordinary scale.
        set->rcd->flags &= ~kScProtected;
        if (*mode == 5) {
            set->flags |= 1;
            set->target = list->count + 1;
            std::string name = std::string("Copy of ") + (src->name ? src->name : "");
            Scale_SetName(set->rcd, name.c_str());
        } else
            set->target = n;
    }
    // Both kinds of failure end here, so the holder does not keep a half-filled set. A pending
    // error from the copy is not reported a second time.
    if (fail || ScErr_Pending()) {
        if (fail) ScErr_Report(kSrcEditBegin, MVERR_RANGE);
        FreeSet(holder);
        return;
    }
    BOX_EDIT_LIST* boxes = nullptr;
    Scale_MakeBoxEditList(set->rcd, &boxes);
    set->boxList = boxes;
    if (ScErr_Pending()) FreeSet(holder);
}

// Returns the number from CheckRecord, or 7 without a set or record, and raises an error for
// anything but 0. It also returns 0 when an error was already pending, so 0 means valid only if
// the status was clear before.
int Scale_EditCheck(const SCALE_LIST* /*list*/, const SC_EDIT_SET* set) {
    if (ScErr_Pending()) return 0;
    int code = set && set->rcd ? CheckRecord(set->rcd) : 7;
    if (code) ScErr_Report(kSrcEditCheck, MVERR_DATA);
    return code;
}

namespace {

// The form selects that refer to the item and the documents hear of it.
void TellUsers(uint32_t kind, int n) {
    FormSel_MarkItemUsers(FormSel_ProjectList(), kind, n);
    if (DOC_LIST* l = App_DocList()) DocList_OnItemChanged(l, kind, n);
}

// True when at least one question of the tile's grid is on the scale; the search stops at the
// first.
bool GridUsesScale(QST_STORE* s, const TILE_REF& ref, int scale) {
    const GRID_RCD* g = ref.gridRcd;
    if (!g) return false;
    int pos = 0, q = 0;
    while (Grid_NextQst(g, &pos, &q, 0))
        if (const QST_RCD* r = Qst_Get(s, q); r && r->scale == scale) return true;
    return false;
}

// The tiles of the questions on the scale follow its new boxes (map: the
// old-to-new box numbers, null when no box moved) and fit its new size.
void UpdateTilesForScale(int scale, const int16_t* map, void* notice) {
    QST_STORE* s = Qst_ProjectStore();
    if (!s) return;
    if (map) {
        uint8_t map8[kBoxMapEntries] = {};
        // Narrows the map to bytes. A box whose new number lies outside 1 to kScMaxBoxes becomes
        // 0, so no number is cut down to that of another box.
        for (int b = 1; b < kBoxMapEntries; ++b)
            map8[b] = uint8_t(map[b] > 0 && map[b] <= kScMaxBoxes ? map[b] : 0);
        Qst_RemapTileBoxBits(s, scale, kScMaxBoxes, map8, static_cast<QST_EDIT_SET*>(notice));
    }
    // The record is read back from the project's list, so the commit must have stored the new
    // version before this runs.
    const SCALE_RCD* sc = s->scales ? Scale_GetRecord(s->scales, scale) : nullptr;
    DOC_LIST* l = App_DocList();
    for (int d = 1; sc && l && d <= l->count; ++d) {
        DOCUMENT* doc = Proj_GetDoc(l, d);
        if (!doc || Doc_Kind(doc) != DOC_QSTNR || !doc->body) continue;
        for (int t = 1; t <= doc->body->count; ++t) {
            TILE_REF ref{};
            if (!Tile_GetRef(doc->body, &ref, t, s)) continue;
            const int kind = Tile_GetKind(&ref);
            if (kind == TILE_KIND_GRID) {
                // A grid is fitted as a whole and once, however many of its questions are on the
                // scale.
                if (GridUsesScale(s, ref, scale)) Grid_TileFitColumns(&ref, doc, 0);
            } else if (kind == TILE_KIND_QST || kind == TILE_KIND_QST_BOXES) {
                const QST_RCD* q = Qst_Get(s, Tile_GetQstNum(&ref));
                if (q && q->scale == scale) Qst_TileFitToScale(&ref, sc, doc);
            }
        }
    }
}

} // namespace

// Puts the edited record into the list and ends the edit. When it fails, the holder keeps its set,
// and the caller still has to release it with Scale_EditFree.
void Scale_EditCommit(SCALE_LIST* list, SC_EDIT_SET** holder, void* notice) {
    if (ScErr_Pending()) return;
    if (!list || !holder || !*holder) {
        ScErr_Report(kSrcEditCommit, MVERR_NULL_ARG);
        return;
    }
    SC_EDIT_SET* set = *holder;
    if (set->kind != kScEditKind || Scale_EditCheck(list, set)) {
        if (!ScErr_Pending()) ScErr_Report(kSrcEditCommit, MVERR_DATA);
        return;
    }
    SCALE_RCD* w = set->rcd;
    // If the kind was changed away from rating, the old end labels would otherwise go into the
    // list with a scale that has no use for them.
    if (Scale_Kind(w) != SC_RATING) {
        LANG_LABEL_SET* l = w->endLabels;
        Lang_FreeLabelSet(&l);
        w->endLabels = nullptr;
    }
    int16_t* map = nullptr;
    // Brings the box edits into the record and must come before the answer size is set, which
    // depends on the final boxes.
    Scale_ApplyBoxEdits(w, set->boxList, &map);
    Scale_SetAnsSize(w);
    if (ScErr_Pending()) {
        ScUtil()->ShoFree(&map);
        return;
    }
    if (set->flags & 1) {
        // A new scale needs no tile update afterwards; Scale_InsertRecord has already renumbered
        // the project's references and given notice.
        if (!Scale_InsertRecord(list, w, set->target, 0)) {
            ScUtil()->ShoFree(&map);
            return;
        }
    } else {
        int t = set->target;
        SCALE_RCD* old = Scale_GetRecord(list, t);
        if (!old) {
            ScErr_Report(kSrcEditCommit, MVERR_RANGE);
            ScUtil()->ShoFree(&map);
            return;
        }
        // Has to be worked out here, while the old record is still whole: the next two statements
        // free its parts and overwrite it.
        bool structure = map || Scale_Kind(old) != Scale_Kind(w) ||
                         (Scale_Kind(w) == SC_RATING &&
                          (old->rateMin != w->rateMin || old->rateMax != w->rateMax));
        Scale_FreeParts(old, -1);
        std::memcpy(static_cast<void*>(old), w, sizeof *w);
        // The byte copy brought the number held in the working record, which need not be the place
        // in the list.
        old->number = static_cast<uint8_t>(t);
        Proj_NotifyItemChanged(KIND_SCALE, t);
        if (Proj_IsItemInUse(KIND_SCALE, t)) Proj_SetChanged(PROJ_CHG_STRUCT);
        UpdateTilesForScale(t, map, notice);
        if (map) {
            Rpt_ScaleEdited(t);
            TellUsers(KIND_SCALE, t);
        }
        // Kind 4 for each question on the scale when its structure changed.
        QST_STORE* s = structure ? Qst_ProjectStore() : nullptr;
        for (int q = 1; s && q <= s->count; ++q)
            if (const QST_RCD* r = Qst_Get(s, q); r && r->scale == t) TellUsers(KIND_QST, q);
    }
    // The record's parts now belong to the list: only its block goes.
    if (set->ownsRecord)
        FreeRecordBlock(set);
    else
        std::memset(static_cast<void*>(set->rcd), 0, sizeof(SCALE_RCD));
    // Must be cleared before FreeSet, which would otherwise free the record and the parts just
    // handed to the list.
    set->rcd = nullptr;
    ScUtil()->ShoFree(&map);
    FreeSet(holder);
}

// Gives up an edit without touching the list. It works while an error is pending too, so it can
// clean up after a failed commit.
void Scale_EditFree(SCALE_LIST* /*list*/, SC_EDIT_SET** holder) {
    if (holder) FreeSet(holder);
}

// ---- Text styles ----

namespace {
// The first two are plain text styles of different sizes, the third is for barcodes and stays
// without a name while its font is not installed.
TXSTY_RCD gStyles[3];
}

// Returns a pointer to the shared style, not a copy, or null outside 0 to 2. Scale_ResetTextStyles
// rebuilds the contents in place, so the pointer itself stays valid.
TXSTY_RCD* Scale_GetTextStyle(int which) {
    return which >= 0 && which < 3 ? &gStyles[which] : nullptr;
}

void Scale_ResetTextStyles() {
    static const int16_t kSizes[2] = {200, 140};
    for (int i = 0; i < 3; ++i) {
        // On the first call the styles are still zero and there is nothing to free; the pointer
        // tells a style that was set up before from one that was not.
        if (gStyles[i].util.m_pUtil) TxSty_FreeRcd(&gStyles[i]);
        TxSty_InitRcd(&gStyles[i]);
    }
    for (int i = 0; i < 2; ++i) {
        gStyles[i].face = 1;
        gStyles[i].size = kSizes[i];
        TxSty_CalcMetrics(&gStyles[i]);
    }
    // Runs after all three styles are set up again, as it decides by the third one's name whether
    // to fill it in.
    Scale_SetBarcodeStyle();
}

// Brings the barcode style in line with the installed fonts and returns the system face number, or
// 0 without the font. It can be called again at any time: nothing changes unless the font has come
// or gone since.
int Scale_SetBarcodeStyle() {
    const char* kFont = "3 of 9 Barcode";
    int sys = ScUtil()->GetSysFaceNumber(kFont, -1, -1);
    TXSTY_RCD& r = gStyles[2];
    // The name doubles as the mark that the style is filled in, so an installed font is set up
    // once and later calls pass by.
    if (sys > 0 && !r.name) {
        char* name = nullptr;
        ScUtil()->ShoStrCpy(&name, "BarCode");
        r.name = name;
        // The style keeps the face number used in files, which is looked up separately from the
        // system number returned below.
        r.face = static_cast<int16_t>(ScUtil()->GetFileFaceNumber(kFont, -1, -1));
        r.size = 480;
        TxSty_CalcMetrics(&r);
    } else if (sys <= 0 && r.name) {
        TxSty_FreeRcd(&r);
        TxSty_InitRcd(&r);
        TxSty_CalcMetrics(&r);
    }
    return sys > 0 ? sys : 0;
}
