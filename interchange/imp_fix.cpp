// The corrections store of an import run.
#include "interchange/imp_fix.h"

#include <cstring>

#include "interchange/imp_run.h"
#include "report/rpt_util.h"

using namespace rptutil;

namespace {

// Keeps, per import field and record, whether a value was corrected, emptied or accepted. A field
// gets a slot from ImpCorr_AddField before a correction can be set; the slot owns an array of
// record states and, once a text is stored, a pool of zero-terminated texts. A state of zero or
// more is an offset into that pool, a negative one is a mark. Setters and getters go through
// State, which checks field and record and finds the entry. The store hangs on its run, which
// ImpCorr_New sets and ImpCorr_Free clears.
enum : uint16_t {
    kSrcNew = 0x6930,
    kSrcFree = 0x6931,
    kSrcAddField = 0x6932,
    kSrcSlotOf = 0x6933,
    kSrcEntry = 0x6934,
    kSrcAccept = 0x6935,
    kSrcSetText = 0x6936,
    kSrcGetText = 0x6937,
};

constexpr int kSlotGrowth = 13;

// The slot arrays are sized heap blocks (4-byte aligned): their pointers are
// copied in and out, never addressed in place.
template <class T> T* Get(T* const* array, int i) {
    T* p = nullptr;
    std::memcpy(&p, reinterpret_cast<const char*>(array) + size_t(i) * sizeof p, sizeof p);
    return p;
}
template <class T> void Put(T** array, int i, T* p) {
    std::memcpy(reinterpret_cast<char*>(array) + size_t(i) * sizeof p, &p, sizeof p);
}
int32_t* Marks(const IMP_CORRECTIONS* s, int slot) {
    return s->markers ? Get(s->markers, slot) : nullptr;
}
char* Pool(const IMP_CORRECTIONS* s, int slot) {
    return s->pools ? Get(s->pools, slot) : nullptr;
}
constexpr int32_t kPoolSlack = 1000;

// Gives the 0-based slot, -1 for a field without one (no error reported), or -2 after reporting an
// error. fieldSlots holds slot + 1, so its zero fill means no slot.
int SlotOf(MORVELL_UTIL* u, IMP_CORRECTIONS* s, int field, uint16_t src) {
    if (!s) return Fail(u, src, 0xD003), -2;
    if (!s->fieldSlots) return Fail(u, src, 0xD011), -2;
    if (field < 1 || field > s->fieldCount) return Fail(u, src, 0xD005), -2;
    const int slot = s->fieldSlots[field - 1] - 1;
    if (slot == -1) return -1;
    if (slot < -1 || slot >= s->slotsUsed || !Marks(s, slot)) return Fail(u, src, 0xD011), -2;
    return slot;
}

// The state of a record, null (with the reason reported) when there is none.
int32_t* State(MORVELL_UTIL* u, IMP_CORRECTIONS* s, int field, int32_t record, uint16_t src,
               int* slotOut) {
    // A field without a slot also ends in null, but unreported; slotOut is then -1, which lets the
    // setters raise 0xD011 themselves.
    const int slot = SlotOf(u, s, field, src);
    if (slotOut) *slotOut = slot;
    if (slot < 0) return nullptr;
    if (record < 1 || record > s->recordCount) return Fail(u, src, 0xD005), nullptr;
    return Marks(s, slot) + record;
}

} // namespace

int ImpCorr_New(IMPORT_RUN* run) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNew)) return 0;
    if (!run) return Fail(u, kSrcNew, 0xD003), 0;
    if (run->fieldCount <= 0 || run->recordCount <= 0) return 0;
    auto* s = AllocBlk<IMP_CORRECTIONS>(u, sizeof(IMP_CORRECTIONS));
    if (!s) return Leave(u, kSrcNew), 0;
    std::memset(static_cast<void*>(s), 0, sizeof *s);
    // Has to follow the memset, which would wipe the initialised member.
    s->mu.Initialize(u);
    s->run = run;
    s->fieldCount = run->fieldCount;
    s->recordCount = run->recordCount;
    s->fieldSlots = AllocBlk<int16_t>(u, long(s->fieldCount) * 2);
    if (!s->fieldSlots) {
        ImpCorr_Free(&s);
        return Leave(u, kSrcNew), 0;
    }
    std::memset(s->fieldSlots, 0, size_t(s->fieldCount) * 2);
    // The old store goes only once the new one is complete, so a failed allocation leaves the
    // run's corrections as they were. Freeing it clears run->corrections, hence the assignment
    // comes after.
    IMP_CORRECTIONS* old = run->corrections;
    ImpCorr_Free(&old);
    run->corrections = s;
    return 1;
}

void ImpCorr_Free(IMP_CORRECTIONS** holder) {
    if (!holder || !*holder) return;
    MORVELL_UTIL* u = U();
    ErrAside aside;
    IMP_CORRECTIONS* s = *holder;
    for (int i = 0; i < s->slotsUsed; ++i) {
        if (s->markers) Put(s->markers, i, FreeBlk(u, Marks(s, i)));
        if (s->pools) Put(s->pools, i, FreeBlk(u, Pool(s, i)));
    }
    s->markers = FreeBlk(u, s->markers);
    s->pools = FreeBlk(u, s->pools);
    s->fieldSlots = FreeBlk(u, s->fieldSlots);
    // A store that was not yet attached, as when ImpCorr_New fails, must not detach the run's
    // current one.
    if (s->run && s->run->corrections == s) s->run->corrections = nullptr;
    *holder = FreeBlk(u, s);
}

// Returns 0 at once when the field already has a slot, so its corrections survive a repeated call.
int ImpCorr_AddField(IMP_CORRECTIONS* s, int field) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcAddField)) return TopErr(u);
    const int slot = SlotOf(u, s, field, kSrcAddField);
    if (slot >= 0) return 0;
    if (slot < -1) return Leave(u, kSrcAddField);
    if (s->slotsUsed >= s->slotCapacity) {
        const int cap = s->slotCapacity + kSlotGrowth;
        int32_t** m = s->markers ? ReSizeBlk(u, s->markers, long(cap) * long(sizeof(void*)))
                                 : AllocBlk<int32_t*>(u, long(cap) * long(sizeof(void*)));
        if (!m) return Leave(u, kSrcAddField);
        s->markers = m;
        char** p = s->pools ? ReSizeBlk(u, s->pools, long(cap) * long(sizeof(void*)))
                            : AllocBlk<char*>(u, long(cap) * long(sizeof(void*)));
        if (!p) return Leave(u, kSrcAddField);
        s->pools = p;
        for (int i = s->slotCapacity; i < cap; ++i) {
            Put(s->markers, i, static_cast<int32_t*>(nullptr));
            Put(s->pools, i, static_cast<char*>(nullptr));
        }
        // Raised only after both arrays have grown and their new entries are null; if the second
        // allocation fails, the old capacity still holds for both.
        s->slotCapacity = int16_t(cap);
    }
    // Entry 0 counts the pool bytes in use and records start at entry 1, so 3 records take 4
    // entries, 16 bytes.
    auto* marks = AllocBlk<int32_t>(u, (long(s->recordCount) + 1) * 4);
    if (!marks) return Leave(u, kSrcAddField);
    marks[0] = 0;
    for (int32_t r = 1; r <= s->recordCount; ++r)
        marks[r] = IMP_CORR_NONE;
    Put(s->markers, s->slotsUsed, marks);
    Put(s->pools, s->slotsUsed, static_cast<char*>(nullptr));
    ++s->slotsUsed;
    // Stored after the increment, so the first field added uses slot 0 and stores 1.
    s->fieldSlots[field - 1] = s->slotsUsed;
    return 0;
}

int ImpCorr_SlotOfField(IMP_CORRECTIONS* s, int field) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSlotOf)) return -1;
    const int slot = SlotOf(u, s, field, kSrcSlotOf);
    return slot < 0 ? -1 : slot;
}

// The pointer leads into the slot's own array; null may mean an error or just a field without a
// slot.
int32_t* ImpCorr_Entry(IMP_CORRECTIONS* s, int field, int32_t record) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcEntry)) return nullptr;
    return State(u, s, field, record, kSrcEntry, nullptr);
}

int ImpCorr_SetAccepted(IMP_CORRECTIONS* s, int field, int32_t record) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcAccept)) return TopErr(u);
    int slot = 0;
    int32_t* st = State(u, s, field, record, kSrcAccept, &slot);
    if (!st) return slot == -1 ? Fail(u, kSrcAccept, 0xD011) : Leave(u, kSrcAccept);
    *st = IMP_CORR_ACCEPTED;
    return 0;
}

int ImpCorr_SetText(IMP_CORRECTIONS* s, int field, int32_t record, const char* text) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSetText)) return TopErr(u);
    int slot = 0;
    int32_t* st = State(u, s, field, record, kSrcSetText, &slot);
    if (!st) return slot == -1 ? Fail(u, kSrcSetText, 0xD011) : Leave(u, kSrcSetText);
    const int32_t len = text ? int32_t(std::strlen(text)) : 0;
    if (len == 0) {
        *st = IMP_CORR_EMPTY;
        return 0;
    }
    int32_t* marks = Marks(s, slot);
    char* pool = Pool(s, slot);
    // Overwrites in place when the stored text is at least as long. After "Smith" at offset 0 (6
    // bytes used), "Jones" reuses it, while "Johnson" is appended at 6 and brings the count to 14;
    // the old bytes are not reclaimed.
    if (*st >= 0 && pool && *st < marks[0] && int32_t(std::strlen(pool + *st)) >= len) {
        std::memcpy(pool + *st, text, size_t(len) + 1);
        return 0;
    }
    const int32_t used = marks[0];
    if (Size(u, pool) < used + len + 1) {
        const int32_t want = used + len + kPoolSlack;
        pool = pool ? ReSizeBlk(u, pool, want) : AllocBlk<char>(u, want);
        if (!pool) return Leave(u, kSrcSetText);
        // Resizing may move the block, so the slot must take the new pointer; offsets in the
        // states stay valid.
        Put(s->pools, slot, pool);
    }
    std::memcpy(pool + used, text, size_t(len) + 1);
    marks[record] = used;
    marks[0] = used + len + 1;
    return 0;
}

// Returns 1 with a null text for an emptied correction, and 0 for no text or an error. The text
// points into the pool, so a later ImpCorr_SetText on the field may overwrite or move it.
int ImpCorr_GetText(IMP_CORRECTIONS* s, int field, int32_t record, const char** text) {
    MORVELL_UTIL* u = U();
    if (text) *text = nullptr;
    if (Refuse(u, kSrcGetText)) return 0;
    int slot = 0;
    int32_t* st = State(u, s, field, record, kSrcGetText, &slot);
    if (!st) return 0;
    if (*st == IMP_CORR_EMPTY) return 1;
    if (*st < 0) return 0;
    const char* pool = Pool(s, slot);
    if (!pool || *st >= Marks(s, slot)[0]) return Fail(u, kSrcGetText, 0xD011), 0;
    if (text) *text = pool + *st;
    return 1;
}
