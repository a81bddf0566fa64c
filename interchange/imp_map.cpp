// Import maps: the map record, the project's list of saved maps, its
// project-file section and its manager.
#include "interchange/imp_map.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "interchange/imp_run.h"
#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "project/projchange.h"
#include "project/project.h"
#include "project/sites.h"
#include "questionnaire/qst_clean.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "report/rpt_util.h"
#include "util/packedstr.h"
#include "util/progress.h"
#include "util/renum.h"
#include "tiles/textblock.h"

using namespace rptutil;

namespace {

// These numbers tell the error routines which function raised or passed on an error, so each must
// stay distinct.
enum : uint16_t {
    kSrcInit = 0x6901,
    kSrcFree = 0x6904,
    kSrcCopy = 0x6905,
    kSrcSize = 0x6906,
    kSrcNew = 0x690A,
    kSrcListFree = 0x690B,
    kSrcListCopy = 0x690C,
    kSrcWrite = 0x690D,
    kSrcRead = 0x690E,
    kSrcNext = 0x690F,
    kSrcFreeSlot = 0x6910,
    kSrcLoad = 0x6912,
    kSrcSave = 0x6913,
    kSrcIsChanged = 0x6914,
    kSrcRenumber = 0x6915,
    kSrcChanged = 0x6916,
    kSrcDelete = 0x6A33,
};

// Key options: bits 0-14 are the seven rows of the key page.
constexpr uint32_t kKeyOptsUsed = 0x7FFF;
// Bit 15 lies outside the compared bits: ImpMap_Equal ignores it, and the stored layout lists it
// as not kept.
constexpr uint32_t kKeyOptsDetached = 1u << 15;

bool Defined(const IMPORT_MAP& m) {
    return (m.flags & IMP_MAP_DEFINED) != 0;
}

bool SameText(const char* a, const char* b) {
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

// Runs to the longer of the two lists. An entry one list lacks reads as empty, so a short list
// equals a longer one whose extra entries are empty.
bool SameParams(const IMPORT_MAP* a, const IMPORT_MAP* b) {
    const int na = PACKEDSTR::Count(a->params), nb = PACKEDSTR::Count(b->params);
    const int n = na > nb ? na : nb;
    for (int i = 0; i < n; ++i)
        if (!SameText(ImpMap_Param(a, i), ImpMap_Param(b, i))) return false;
    return true;
}

void Notify() {
    Proj_NotifyItemChanged(KIND_IMP_SETUP, 0);
}

// A packed list of the nine parameters.
PACKEDSTR* PackParams(const std::string texts[kImpConnParams]) {
    const char* p[kImpConnParams];
    for (int i = 0; i < kImpConnParams; ++i)
        p[i] = texts[i].c_str();
    PACKEDSTR* list = nullptr;
    Create(&list, kImpConnParams, int(sizeof(const char*)), p);
    return list;
}

// The map's parameters as they are stored: the password protected when it
// is remembered, else empty. A password of an older file that is not in the
// protected form is the clear password and is protected here.
void StoreParams(IMPORT_MAP* m) {
    if (!m->params) return;
    // The text points into m->params, so it must not be used once that block is freed; everything
    // still needed is copied before.
    const char* stored = ImpMap_Param(m, kImpConnPassword);
    std::string keep;
    if (*stored && (m->flags & IMP_MAP_KEEP_PASSWORD)) {
        std::string open;
        // Opening to a different text shows that the password is protected already. Without this
        // return, each later save, write or read would protect it once more and it could no longer
        // be opened in one step.
        if (Site_OpenPassword(stored, &open) && open != stored) return; // protected already
        if (!Site_ProtectPassword(stored, &keep)) keep.clear();
    } else if (!*stored) {
        return;
    }
    // The list is packed, so one entry cannot be exchanged in place: all nine are copied out and
    // packed again.
    std::string texts[kImpConnParams];
    for (int i = 0; i < kImpConnParams; ++i)
        texts[i] = i == kImpConnPassword ? keep : ImpMap_Param(m, i);
    PACKEDSTR* list = PackParams(texts);
    if (!list) return;
    m->params = FreeBlk(U(), m->params);
    m->params = list;
}

QST_STORE* Store() {
    return Qst_ProjectStore();
}

// Packs one question's settings into the word that ImpMaps_Save takes apart again, so the two must
// agree on every shift and mask. Slot 0 means no cleaning slot and yields limits and the
// multi-line bit alone; noLimits drops the limits.
uint32_t SettingsOf(QST_STORE* s, int q, int slot, int noLimits) {
    const QST_RCD* r = Qst_Get(s, q);
    if (!r) return 0;
    uint32_t v = 0;
    if (slot > 0) {
        v |= uint32_t(Qst_GetInFilterMode(r, slot)) & IMP_QS_FILTER_MASK;
        v |= (uint32_t(Qst_GetValueMapNum(r, slot)) << IMP_QS_VALMAP_SHIFT) & IMP_QS_VALMAP_MASK;
        v |= (uint32_t(Qst_GetCorrMode(r, slot)) & 3u) << IMP_QS_CORR_SHIFT;
        v |= (uint32_t(Qst_GetCorrModeAlt(r, slot)) & 3u) << IMP_QS_CORR2_SHIFT;
    }
    if (!noLimits)
        v |= uint32_t(r->minAns) << IMP_QS_MIN_SHIFT | uint32_t(r->maxAns) << IMP_QS_MAX_SHIFT;
    if (Qst_IsMultiLineText(s, q)) v |= IMP_QS_MULTILINE;
    return v;
}

// The run's settings block holds one entry per project question.
bool FitSettings(IMPORT_RUN* run, int count) {
    MORVELL_UTIL* u = U();
    // The block is replaced only when the number of questions differs. The count goes to 0 before
    // the allocation, so a failure leaves no count without a block behind it.
    if (run->qstSettingsCount != count || (count > 0 && !run->qstSettings)) {
        run->qstSettings = FreeBlk(u, run->qstSettings);
        run->qstSettingsCount = 0;
        if (count > 0) {
            run->qstSettings = AllocBlk<IMPORT_QST_SETTINGS>(u, long(count) * 4);
            if (!run->qstSettings) return false;
        }
        run->qstSettingsCount = count;
    }
    // A kept block is cleared as well, or settings of the map loaded before would remain in it.
    if (run->qstSettings) std::memset(run->qstSettings, 0, size_t(count) * 4);
    return true;
}

// Questions outside the block read as 0, the same value SettingsOf gives for a question that does
// not exist.
uint32_t RunSetting(const IMPORT_RUN* run, int q) {
    return run->qstSettings && q >= 1 && q <= run->qstSettingsCount ? run->qstSettings[q - 1] : 0;
}

} // namespace

// The record's stored layout (below).
template <class IO> void Fields(IO& io, IMPORT_MAP& m);

// ---- one map ----

void ImpMap_Init(IMPORT_MAP* m, int kind) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcInit)) return;
    if (!m) return Report(u, kSrcInit, 0xD003);
    if (kind < 1 || kind > 10) return Report(u, kSrcInit, 0xD005);
    // Everything is overwritten, block pointers included, so a map that owns blocks must go
    // through ImpMap_Free first. The clearing also hits mu, which is why it is initialized
    // afterwards.
    std::memset(static_cast<void*>(m), 0, sizeof *m);
    m->mu.Initialize(u);
    m->flags = uint32_t(kind) << IMP_MAP_KIND_SHIFT;
    ImpMap_SetKeyDefaults(m, nullptr);
}

// Sets the seven rules to their defaults and leaves the bits above them alone. A new map gets 0x1
// + 0x8 + 0x40 + 0x100 = 0x149. The form ID rules in bits 9 to 14 become 0, which the log words as
// errors.
void ImpMap_SetKeyDefaults(IMPORT_MAP* m, const IMPORT_RUN* run) {
    if (!m) return;
    uint32_t k = m->keyOpts & ~0x7FFFu;
    // Together with bit 8 below, this bit chooses between replacing all existing answers (rule
    // value 2) and replacing them by non-empty ones (3).
    k |= m->keyOpts & 0x80u; // bit 7 keeps its value
    k |= 0x1;                // last record wins for a duplicated key
    // An empty key normally adds a new form. With the unique ID as key (-5) the bit stays off, and
    // the rule value 0 makes an empty key an error.
    if (m->keyQst != -5) k |= 0x8;
    const bool pagedWeb =
        run && (run->flags & IMP_RUN_WEBFORM) && run->pageCount > 1 && run->pagesField == 0;
    // Bits 5 and 6 are the rule for records that match no form: 0x20 skips the record, 0x40 adds a
    // form. They exclude each other, since both together would be the value 3.
    k |= pagedWeb ? 0x20u : 0x40u;
    k |= 0x100;
    m->keyOpts = k;
}

// Releases the map's blocks and marks it undefined. Kind, key and fieldCount stay as they were, so
// a caller that keeps the slot resets the count itself, as ImpMaps_Delete does.
void ImpMap_Free(IMPORT_MAP* m) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFree) || !m) return;
    m->name = FreeBlk(u, m->name);
    m->fields = FreeBlk(u, m->fields);
    m->params = FreeBlk(u, m->params);
    // With an error pending the map keeps its defined flag, so it does not pass for a free slot.
    if (Pending(u)) return (void)Leave(u, kSrcFree);
    m->flags &= ~IMP_MAP_DEFINED;
}

void ImpMap_ClearKey(IMPORT_MAP* m) {
    if (!m) return;
    m->keyQst = 0;
    m->keyField = 0;
    m->keyOpts = 0;
    m->flags &= ~IMP_MAP_KEYED;
}

// The target's block pointers are overwritten, not freed: it must be empty or released by
// ImpMap_Free before the call, as ImpMaps_Save and ImpMaps_Load do.
void ImpMap_Copy(const IMPORT_MAP* from, IMPORT_MAP* to) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCopy)) return;
    if (!from) return Report(u, kSrcCopy, 0xD003);
    if (!to) return Report(u, kSrcCopy, 0xD001);
    *to = *from;
    pbase::ClearRunTime(*to);
    to->mu.Initialize(u);
    // Until these three lines both maps point to the same blocks. Each map needs its own copies,
    // or freeing one would take them from the other.
    to->name = static_cast<char*>(DupBlk(from->name));
    to->fields = static_cast<IMPORT_FIELD*>(DupBlk(from->fields));
    to->params = static_cast<PACKEDSTR*>(DupBlk(from->params));
    Leave(u, kSrcCopy);
}

// Compares what has an effect for the kind of map and skips the rest, so that leftovers in unused
// settings do not count as a change. Missing and undefined maps are equal to each other and differ
// from any defined one.
int ImpMap_Equal(const IMPORT_MAP* a, const IMPORT_MAP* b) {
    if (!a || !Defined(*a)) return !b || !Defined(*b);
    if (!b || !Defined(*b)) return 0;
    auto same = [&](uint32_t bits) { return (a->flags & bits) == (b->flags & bits); };
    const int kind = ImpMap_Kind(a);
    const bool keyed = (a->flags & IMP_MAP_KEYED) != 0;
    if (kind != ImpMap_Kind(b) || a->fieldCount != b->fieldCount || a->fromQstnr != b->fromQstnr ||
        a->intoQstnr != b->intoQstnr || !same(IMP_MAP_KEYED) || !SameText(a->name, b->name))
        return 0;
    if (kind >= 3 && kind <= 6 && !same(IMP_MAP_SPLIT_BOXES | IMP_MAP_BY_NAMES)) return 0;
    if (kind == IMP_KIND_DELIMITED && !same(IMP_MAP_FIRST_MASK)) return 0;
    if ((kind == IMP_KIND_SQL || kind == IMP_KIND_MDB) && a->nameStyle != b->nameStyle) return 0;
    if (kind == IMP_KIND_SQL && !SameParams(a, b)) return 0;
    // The keyed flags were found equal above, so testing one map is enough. Key settings left in
    // two unkeyed maps are ignored.
    if (keyed && (!same(IMP_MAP_HAS_R) || a->keyQst != b->keyQst || a->keyField != b->keyField ||
                  (a->keyOpts & kKeyOptsUsed) != (b->keyOpts & kKeyOptsUsed)))
        return 0;
    const bool split = (a->flags & IMP_MAP_SPLIT_BOXES) != 0;
    for (int i = 0; i < a->fieldCount; ++i) {
        // A block may hold fewer entries than the count says. Entries behind its end compare as
        // zero, that is as unassigned fields.
        const IMPORT_FIELD* x =
            a->fields && BlkSize(a->fields) >= 4 * (i + 1) ? &a->fields[i] : nullptr;
        const IMPORT_FIELD* y =
            b->fields && BlkSize(b->fields) >= 4 * (i + 1) ? &b->fields[i] : nullptr;
        const IMPORT_FIELD zero{};
        if (!x) x = &zero;
        if (!y) y = &zero;
        // The target, part and box matter in each comparison. The S mark is compared only when
        // boxes are not split, and the R mark only with a key.
        uint16_t mask = uint16_t(IMP_FLD_ASSIGNED) | uint16_t(EXP_FLD_PART_MASK) |
                        uint16_t(EXP_FLD_BOX_MASK << EXP_FLD_BOX_SHIFT);
        if (!split) mask |= IMP_FLD_S_MARK;
        if (keyed) mask |= IMP_FLD_R_MARK;
        if (x->question != y->question || (x->flags & mask) != (y->flags & mask)) return 0;
    }
    return 1;
}

// Changes the number of fields and keeps the entries both sizes share; those behind a smaller
// count are lost. Pointers to entries from before the call must not be used afterwards, since the
// block can move.
bool ImpMap_SizeFields(IMPORT_MAP* m, int count) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSize)) return false;
    // The upper limit is the largest value the 16-bit fieldCount can hold.
    if (!m || count < 0 || count > 32767) return Report(u, kSrcSize, 0xD005), false;
    // Without a block the count is taken as 0, whatever fieldCount says, so that all entries of
    // the new block are cleared below.
    const int have = m->fields ? m->fieldCount : 0;
    if (count == have && (count == 0 || m->fields)) return true;
    if (count == 0) {
        m->fields = FreeBlk(u, m->fields);
        m->fieldCount = 0;
        return !Pending(u);
    }
    IMPORT_FIELD* f = m->fields ? ReSizeBlk(u, m->fields, long(count) * 4)
                                : AllocBlk<IMPORT_FIELD>(u, long(count) * 4);
    if (!f) return Leave(u, kSrcSize), false;
    if (count > have) std::memset(f + have, 0, size_t(count - have) * 4);
    m->fields = f;
    m->fieldCount = int16_t(count);
    return true;
}

// The entry returned lies inside the map's own block and can be changed through the pointer. The
// field number, counted from 1, is 0 when nothing is found, also for a missing map.
IMPORT_FIELD* ImpMap_FindField(const IMPORT_MAP* m, int target, int part, int position,
                               int* field) {
    if (field) *field = 0;
    if (!m || !m->fields) return nullptr;
    // The smaller of count and block size limits the search, so a wrong count cannot lead it past
    // the block.
    const int n = m->fieldCount < BlkSize(m->fields) / 4 ? m->fieldCount : BlkSize(m->fields) / 4;
    return const_cast<IMPORT_FIELD*>(
        ExpFld_Find(m->fields, n, target, part, position, field, 0, 0));
}

// A table for looking up fields by target and part without a search. Each target has four places,
// one per part: target 12, part 1 is at (12 + 5) * 4 + 1 = 69.
struct IMPORT_MAP_INDEX {
    const IMPORT_FIELD* fields; // the entry block it was made from
    int count;                  // the entries it covers
    int fieldCount;             // the map's count then (a resize changes it)
    int top;                    // the highest target among them
    std::vector<int32_t> first; // (target + 5) * 4 + part: field number, 0 none
};

namespace {
constexpr int kLowestTarget = -5; // the lowest target an entry may name
int Usable(const IMPORT_MAP* m) {
    return m->fieldCount < BlkSize(m->fields) / 4 ? m->fieldCount : BlkSize(m->fields) / 4;
}
} // namespace

// Goes through the entries twice, first to find the highest target and size the table, then to
// fill it. The caller owns the index and returns it through ImpMap_FreeIndex.
IMPORT_MAP_INDEX* ImpMap_MakeIndex(const IMPORT_MAP* m) {
    if (!m || !m->fields) return nullptr;
    // Starting top at the lowest target gives a map without used entries a table of four places
    // instead of none.
    auto* x = new IMPORT_MAP_INDEX{m->fields, Usable(m), m->fieldCount, kLowestTarget, {}};
    for (int i = 0; i < x->count; ++i)
        if (ExpFld_InUse(m->fields[i]) && m->fields[i].question > x->top)
            x->top = m->fields[i].question;
    x->first.assign(size_t(x->top - kLowestTarget + 1) * 4, 0);
    // Runs backwards so that the lowest field number is written last and stays when several fields
    // name the same target and part.
    for (int i = x->count - 1; i >= 0; --i) {
        const IMPORT_FIELD& e = m->fields[i];
        if (ExpFld_InUse(e) && e.question >= kLowestTarget)
            x->first[size_t(e.question - kLowestTarget) * 4 + size_t(ExpFld_Part(e))] = i + 1;
    }
    return x;
}

void ImpMap_FreeIndex(IMPORT_MAP_INDEX** holder) {
    if (!holder) return;
    delete *holder;
    *holder = nullptr;
}

// Uses the index while it still belongs to the map, and searches the fields otherwise. The check
// sees a new block or another count, but not an entry changed in place: after such a change the
// index has to be made again.
IMPORT_FIELD* ImpMap_IndexedField(const IMPORT_MAP_INDEX* x, const IMPORT_MAP* m, int target,
                                  int part, int* field) {
    if (!x || !m || x->fields != m->fields || !m->fields || x->fieldCount != m->fieldCount ||
        target < kLowestTarget || part < 0 || part > 3 || Pending(U()))
        return ImpMap_FindField(m, target, part, 0, field);
    // Targets above the highest one have no place in the table and are simply not mapped.
    const int n = target > x->top ? 0 : x->first[size_t(target - kLowestTarget) * 4 + size_t(part)];
    if (field) *field = n;
    return n ? const_cast<IMPORT_FIELD*>(m->fields + n - 1) : nullptr;
}

// The buffer must have room for 16 bytes. Field 12 gives "12", or "12 S" when part 0 carries the S
// mark; a target without a field gives an empty text.
void ImpMap_FieldLabel(const IMPORT_MAP* m, int target, int part, int position, char* out) {
    if (!out) return;
    out[0] = 0;
    int n = 0;
    const IMPORT_FIELD* f = ImpMap_FindField(m, target, part, position, &n);
    if (!f) return;
    std::snprintf(out, 16, "%d%s", n, part == 0 && (f->flags & IMP_FLD_S_MARK) ? " S" : "");
}

// Target 0 with part 3 is the same pair to which key question -5 leads.
int ImpMap_HasUidField(const IMPORT_MAP* m) {
    return ImpMap_FindField(m, 0, 3, 0, nullptr) ? 1 : 0;
}

// Gives an empty text for a missing map, list or entry, so the result can be used without a test.
// The pointer belongs to the map and ends with its parameter list.
const char* ImpMap_Param(const IMPORT_MAP* m, int i) {
    const char* t = m && m->params && i >= 0 && i < PACKEDSTR::Count(m->params)
                        ? PACKEDSTR::GetStr(m->params, i)
                        : nullptr;
    return t ? t : "";
}

// Expects the password as clear text. It is protected without a look at its form, unlike in
// StoreParams, so a protected one would be protected twice. The flag for remembering it must be
// set before the call.
void ImpMap_SetParams(IMPORT_MAP* m, const char* const texts[kImpConnParams]) {
    if (!m) return;
    std::string t[kImpConnParams];
    for (int i = 0; i < kImpConnParams; ++i)
        t[i] = texts[i] ? texts[i] : "";
    if (!(m->flags & IMP_MAP_KEEP_PASSWORD)) {
        t[kImpConnPassword].clear();
    } else if (!t[kImpConnPassword].empty()) {
        std::string prot;
        // When protecting fails the password is dropped, so that the clear text does not enter the
        // map.
        if (!Site_ProtectPassword(t[kImpConnPassword].c_str(), &prot)) prot.clear();
        t[kImpConnPassword] = prot;
    }
    // The new list is made before the old one is freed, so a failure leaves the map with its
    // former parameters.
    PACKEDSTR* list = PackParams(t);
    if (!list) return;
    m->params = FreeBlk(U(), m->params);
    m->params = list;
}

// True with an empty text means that no password is stored; false means that one is stored but
// could not be opened. The string is emptied in both cases.
bool ImpMap_GetPassword(const IMPORT_MAP* m, std::string* clear) {
    clear->clear();
    const char* stored = ImpMap_Param(m, kImpConnPassword);
    if (!*stored) return true;
    if (Site_OpenPassword(stored, clear)) return true;
    clear->clear();
    return false;
}

// The stored layout, one description for the reader, the writer and the
// layout listing. The pointers come back null (the blocks follow the record).
template <class IO> void Fields(IO& io, IMPORT_MAP& m) {
    // Order and width of these lines are the file format. Changing either shifts what follows and
    // breaks the reading of saved projects.
    io.Zero("mu", 4);
    ZQ_PTR(io, "name", m.name);
    io.RunTimeBits("flags", m.flags, uint32_t(IMP_MAP_RUNTIME));
    io.I16("fromQstnr", m.fromQstnr);
    io.I16("intoQstnr", m.intoQstnr);
    io.I16("nameStyle", m.nameStyle);
    io.I16("fieldCount", m.fieldCount);
    ZQ_PTR(io, "fields", m.fields);
    io.U32("unused", m.unused);
    ZQ_PTR(io, "params", m.params);
    io.I16("keyQst", m.keyQst);
    io.I16("keyField", m.keyField);
    io.UnkeptBits("keyOpts", m.keyOpts, kKeyOptsDetached);
}

void ImpMap_EncodeRecord(const IMPORT_MAP* m, uint8_t out[kImpMapRecordSize]) {
    pbase::WriteFields(out, kImpMapRecordSize, *m);
}

void ImpMap_DecodeRecord(const uint8_t in[kImpMapRecordSize], IMPORT_MAP* m) {
    pbase::ReadFields(in, kImpMapRecordSize, *m);
}

std::string ImpMap_Layouts() {
    return pbase::LayoutText<IMPORT_MAP>("IMPORT_MAP", kImpMapRecordSize);
}

// Bit n is in byte n / 8 at place n % 8: n = 10 sets or clears the value 4 in byte 1. There is no
// upper check, so the caller must keep n within the array.
void Imp_SetSlotBit(uint8_t* bits, int n, int on) {
    if (!bits || n < 0) return;
    if (on)
        bits[n / 8] = uint8_t(bits[n / 8] | (1u << (n % 8)));
    else
        bits[n / 8] = uint8_t(bits[n / 8] & ~(1u << (n % 8)));
}

// ---- the list ----

void ImpMaps_New(IMPORT_MAP_LIST** holder) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNew)) return;
    if (!holder) return Report(u, kSrcNew, 0xD002);
    auto* l = AllocBlk<IMPORT_MAP_LIST>(u, sizeof(IMPORT_MAP_LIST));
    if (!l) return (void)Leave(u, kSrcNew);
    std::memset(static_cast<void*>(l), 0, sizeof *l);
    l->mu.Initialize(u);
    *holder = l;
}

void ImpMaps_Free(IMPORT_MAP_LIST** holder) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcListFree) || !holder || !*holder) return;
    IMPORT_MAP_LIST* l = *holder;
    // The maps' own blocks go first, because the slots that point to them are freed next. An error
    // stops the work and leaves the list with its holder.
    for (int i = 0; l->slots && i < l->count && !Pending(u); ++i)
        ImpMap_Free(&l->slots[i]);
    if (Pending(u)) return (void)Leave(u, kSrcListFree);
    l->slots = FreeBlk(u, l->slots);
    *holder = FreeBlk(u, l);
}

namespace {

// Enlarges the list and never shrinks it. The slots may move, so a map pointer taken before has to
// be fetched again through Slot.
bool Grow(IMPORT_MAP_LIST* l, int count) {
    MORVELL_UTIL* u = U();
    if (count <= l->count) return true;
    const long size = long(count) * long(sizeof(IMPORT_MAP));
    IMPORT_MAP* s = l->slots ? ReSizeBlk(u, l->slots, size) : AllocBlk<IMPORT_MAP>(u, size);
    if (!s) return false;
    // Cleared slots count as undefined maps with no blocks, which is what ImpMap_Copy needs as a
    // target.
    std::memset(static_cast<void*>(s + l->count), 0, size_t(count - l->count) * sizeof(IMPORT_MAP));
    for (int i = l->count; i < count; ++i)
        s[i].mu.Initialize(u);
    l->slots = s;
    l->count = int16_t(count);
    return true;
}

// Map numbers start at 1. A number outside the list gives null, but a slot that is returned can
// still be undefined.
IMPORT_MAP* Slot(IMPORT_MAP_LIST* l, int n) {
    return l && l->slots && n >= 1 && n <= l->count ? &l->slots[n - 1] : nullptr;
}

} // namespace

void ImpMaps_CopyForUndo(const IMPORT_MAP_LIST* list, IMPORT_MAP_LIST** holder) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcListCopy)) return;
    if (!list || !holder) return Report(u, kSrcListCopy, 0xD003);
    IMPORT_MAP_LIST* l = nullptr;
    ImpMaps_New(&l);
    if (!l) return (void)Leave(u, kSrcListCopy);
    // Undefined slots are left empty and not closed up, so each map in the copy has the number it
    // has in the original.
    if (Grow(l, list->count))
        for (int i = 0; i < list->count && !Pending(u); ++i)
            if (Defined(list->slots[i])) ImpMap_Copy(&list->slots[i], &l->slots[i]);
    if (Pending(u)) {
        Leave(u, kSrcListCopy);
        // The free routine does not work through the list while an error is pending. The error is
        // set aside for this block so that the half-made copy can be released.
        ErrAside aside;
        ImpMaps_Free(&l);
        return;
    }
    *holder = l;
}

// Writes the header, then each slot's record followed by name, fields and parameters if the map is
// defined, and last the checksum gathered on the way. ImpMaps_Read expects exactly this order.
int ImpMaps_Write(const IMPORT_MAP_LIST* list, TILE_RCDIO& io) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcWrite)) return TopErr(u);
    if (!list) return Fail(u, kSrcWrite, 0xD003);
    uint32_t cs = 0;
    // The header is encoded by the routine shared with the export maps, so both lists must agree
    // on its size.
    static_assert(kImpMapListHeaderSize == kExpMapListHeaderSize);
    uint8_t head[kImpMapListHeaderSize];
    MapList_EncodeHead({list->count}, head);
    int rc = io.WriteSized(head, kImpMapListHeaderSize, &cs);
    if (!rc) BumpProgress();
    for (int i = 0; !rc && i < list->count; ++i) {
        IMPORT_MAP& m = list->slots[i];
        uint8_t rec[kImpMapRecordSize];
        ImpMap_EncodeRecord(&m, rec);
        rc = io.WriteSized(rec, kImpMapRecordSize, &cs);
        // An undefined slot is written as a bare record; it keeps its place, so the maps behind it
        // keep their numbers.
        if (rc || !Defined(m)) continue;
        StoreParams(&m); // never a clear password in the file
        rc = TextBlock_Write(io, m.name, &cs);
        if (!rc) rc = io.WriteBlock(m.fields, &cs);
        if (!rc) rc = io.WriteBlock(m.params, &cs);
    }
    if (!rc) rc = io.WriteCS(cs);
    if (!rc && Pending(u)) rc = Leave(u, kSrcWrite);
    return rc;
}

// Builds the list from the file and needs an empty holder. Contents that do not fit the expected
// sizes end the reading with 3; differences between file revisions are evened out map by map.
int ImpMaps_Read(TILE_RCDIO& io, IMPORT_MAP_LIST** holder) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRead)) return TopErr(u);
    if (!holder || *holder) return Fail(u, kSrcRead, 0xD005);
    const int rev = io.Revision();
    uint32_t cs = 0;
    uint8_t head[kImpMapListHeaderSize] = {};
    int len = 0;
    if (int rc = io.ReadSized(head, &len, kImpMapListHeaderSize, &cs)) return rc;
    MAP_LIST_HEAD h{};
    MapList_DecodeHead(head, h);
    const int count = h.count;
    // Nothing is allocated yet, so returning directly leaves nothing to free.
    if (len != kImpMapListHeaderSize || count < 0 || count > 127) return 3;
    IMPORT_MAP_LIST* l = nullptr;
    ImpMaps_New(&l);
    if (!l) return Leave(u, kSrcRead);
    int rc = Grow(l, count) ? 0 : 13;
    FILE_PROGRESS* fp = Proj_GetFileProgress();
    for (int i = 0; !rc && i < count; ++i) {
        if (fp && fp->IsStarted()) fp->SetValue(int32_t(io.Position()));
        IMPORT_MAP* m = &l->slots[i];
        uint8_t rec[kImpMapRecordSize] = {};
        int got = 0;
        rc = io.ReadSized(rec, &got, kImpMapRecordSize, &cs);
        if (rc) break;
        ImpMap_DecodeRecord(rec, m);
        m->mu.Initialize(u);
        if (got != kImpMapRecordSize) {
            // Older maps had no key.
            if (rev > 2912) {
                rc = 3;
                break;
            }
            // The record buffer was cleared before reading, so what a short record lacks is zero;
            // the key is reset as a whole to match.
            ImpMap_ClearKey(m);
        }
        if (Defined(*m)) {
            m->name = TakeBlk<char>(io, &cs, &rc);
            if (!rc && !TextBlockOk(m->name)) rc = 3;
            if (!rc) m->fields = TakeBlk<IMPORT_FIELD>(io, &cs, &rc);
            // Each field entry takes 4 bytes, so a map with 30 fields must bring a block of 120.
            // Later code relies on the count and block agreeing.
            if (!rc && (m->fieldCount < 0 || BlkSize(m->fields) != 4L * m->fieldCount)) rc = 3;
            if (!rc) m->params = TakeBlk<PACKEDSTR>(io, &cs, &rc);
            if (!rc && !PackedBlockOk(m->params)) rc = 3;
            // Done while loading, so that a clear password from an older file is protected in
            // memory at once.
            if (!rc) StoreParams(m);
        } else {
            m->fieldCount = 0;
        }
        if (rev <= 2909) {
            // Up to revision 2909, bit 5 said that record 1 held the names; it becomes the value 1
            // of the first-record setting. This must run before the next step, which clears bit 5.
            const bool first = (m->flags & (1u << 5)) != 0;
            m->flags &= ~IMP_MAP_FIRST_MASK;
            if (first) m->flags |= 1u << IMP_MAP_FIRST_SHIFT;
        }
        if (rev <= 2910) m->flags &= ~((1u << 5) | (1u << 10));
        if (rev < 2912) m->flags &= ~IMP_MAP_BY_NAMES;
    }
    // The checksum is compared only after a complete reading. After a failure the first error code
    // is the one passed on.
    if (!rc) rc = io.ReadCS(cs);
    return ListEndRead(rc, l, holder, ImpMaps_Free, kSrcRead);
}

// Steps through the maps: the caller starts with position 0 and passes the same variable again. A
// kind of 0 accepts all. With maps 1 and 3 defined, position 1 leads to 3, and the next call gives
// null.
IMPORT_MAP* ImpMaps_Next(IMPORT_MAP_LIST* list, int* position, int kind) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNext)) return nullptr;
    if (!list || !position) return Report(u, kSrcNext, 0xD003), nullptr;
    // Undefined slots (deleted maps) are passed over like maps of another
    // kind, so that the maps behind a gap are still offered.
    for (int p = *position < 1 ? 1 : *position + 1; p <= list->count; ++p) {
        IMPORT_MAP* m = &list->slots[p - 1];
        if (!Defined(*m) || (kind > 0 && ImpMap_Kind(m) != kind)) continue;
        *position = p;
        return m;
    }
    *position = list->count + 1;
    return nullptr;
}

// Gaps left by deleted maps are filled first. The answer can be one past the list, in which case
// the caller has to enlarge it; 0 means full or failed.
int ImpMaps_FreeSlot(const IMPORT_MAP_LIST* list) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFreeSlot)) return 0;
    if (!list) return Fail(u, kSrcFreeSlot, 0xD003), 0;
    if (list->count < 0 || list->count > 127 || (list->count > 0 && !list->slots))
        return Fail(u, kSrcFreeSlot, 0xD011), 0;
    for (int i = 0; i < list->count && i < kImpMapsMax; ++i)
        if (!Defined(list->slots[i])) return i + 1;
    return list->count < kImpMapsMax ? list->count + 1 : 0;
}

// Saves the working map to slot n, or to a free slot when n is 0, and gives the number used or 0
// on failure. The password setting and the question settings of the run go to the question store
// with it.
int ImpMaps_Save(IMPORT_MAP_LIST* list, IMPORT_RUN* run, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSave)) return 0;
    if (!list || !run) return Fail(u, kSrcSave, 0xD003), 0;
    if (n < 0 || n > list->count) return Fail(u, kSrcSave, 0xD011), 0;
    bool keep = false;
    // Has to precede the comparison, since an undefined working map would differ from any saved
    // one.
    run->working.flags |= IMP_MAP_DEFINED;
    if (n > 0) {
        IMPORT_MAP* m = Slot(list, n);
        keep = ImpMap_Equal(m, &run->working) != 0;
        if (!keep) ImpMap_Free(m);
    } else {
        n = ImpMaps_FreeSlot(list);
        if (n == 0) return Fail(u, kSrcSave, 0xD011), 0;
        if (n > list->count) {
            // Three slots are added at a time, up to the maximum: a full list of 4 grows to 7 for
            // map 5.
            const int grown = list->count + 3 < kImpMapsMax ? list->count + 3 : kImpMapsMax;
            if (!Grow(list, grown)) return Leave(u, kSrcSave), 0;
        }
    }
    if (!keep) ImpMap_Copy(&run->working, Slot(list, n));
    if (Pending(u)) return Leave(u, kSrcSave), 0;
    // The slot is fetched again because growing may have moved the list. It is the saved copy that
    // gets its password protected or removed.
    StoreParams(Slot(list, n));
    QST_STORE* s = Store();
    // Map n uses cleaning slot n + 1. The bit is set before the password setting is handed to the
    // store, so that it is part of what is saved.
    if (n <= 127) Imp_SetSlotBit(run->pwd.ignore, n + 1, (run->flags & IMP_RUN_NO_PWD_TEST) != 0);
    if (s) Qst_SetPwdQst(s, &run->pwd);
    // A map past 126 would need cleaning slot 128, which no question has.
    for (int q = 1; s && n + 1 <= QST_CLEAN_MAX_SLOT && q <= Qst_Count(s); ++q) {
        QST_RCD* r = Qst_Get(s, q);
        if (!r) continue;
        const uint32_t v = RunSetting(run, q);
        Qst_SetInFilterMode(r, n + 1, int(v & IMP_QS_FILTER_MASK));
        Qst_SetValueMapNum(r, n + 1, int((v & IMP_QS_VALMAP_MASK) >> IMP_QS_VALMAP_SHIFT));
        Qst_SetCorrMode(r, n + 1, int((v >> IMP_QS_CORR_SHIFT) & 3));
        Qst_SetCorrModeAlt(r, n + 1, int((v >> IMP_QS_CORR2_SHIFT) & 3));
        // Limits and the multi-line option belong to the question and not to a slot, so saving one
        // map changes them for all maps.
        r->minAns = uint8_t(v >> IMP_QS_MIN_SHIFT);
        r->maxAns = uint8_t(v >> IMP_QS_MAX_SHIFT);
        if (v & IMP_QS_MULTILINE)
            r->options |= QST_OPT_MULTILINE;
        else
            r->options &= uint16_t(~QST_OPT_MULTILINE);
    }
    Notify();
    return Pending(u) ? (Leave(u, kSrcSave), 0) : n;
}

// Makes map n the working map, or the automatic one for n = 0, and takes the password and question
// settings to match. The map is checked first, so a wrong number leaves the run as it was.
void ImpMaps_Load(IMPORT_MAP_LIST* list, IMPORT_RUN* run, int n, int noLimits) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcLoad)) return;
    if (!list || !run) return Report(u, kSrcLoad, 0xD003);
    const IMPORT_MAP* src = n == 0 ? &run->automatic : Slot(list, n);
    if (n < 0 || !src || (n > 0 && !Defined(*src))) return Report(u, kSrcLoad, 0xD005);
    ImpMap_Free(&run->working);
    // Counts and marks of the earlier scans were made with the former map and do not apply to the
    // new one.
    for (int i = 0; i < 3; ++i) {
        run->passCounts[i] = 0;
        run->recordMarks[i] = FreeBlk(u, run->recordMarks[i]);
    }
    ImpMap_Copy(src, &run->working);
    if (n == 0) run->working.flags |= IMP_MAP_DEFINED;
    QST_STORE* s = Store();
    // The run holds its own copy of the password setting. It stays at the initial state when the
    // project has no active one.
    Qst_FreePwdQst(&run->pwd);
    Qst_InitPwdQst(&run->pwd);
    if (s && s->pwd && (s->pwd->flags & PWD_ACTIVE)) Qst_CopyPwdQst(s->pwd, &run->pwd);
    // A saved map has its own bit for skipping the password test, under slot n + 1; the automatic
    // map skips it for web forms.
    bool ignored = n == 0 ? (run->flags & IMP_RUN_WEBFORM) != 0
                          : n <= 127 && Qst_PwdIgnoresSlot(&run->pwd, n + 1);
    if (ignored)
        run->flags |= IMP_RUN_NO_PWD_TEST;
    else
        run->flags &= ~IMP_RUN_NO_PWD_TEST;
    if (!FitSettings(run, Qst_Count(s))) return (void)Leave(u, kSrcLoad);
    for (int q = 1; q <= Qst_Count(s); ++q)
        run->qstSettings[q - 1] =
            SettingsOf(s, q, n > 0 && n + 1 <= QST_CLEAN_MAX_SLOT ? n + 1 : 0, noLimits);
    Leave(u, kSrcLoad);
}

// Tells whether the run differs from the saved map n, or from the automatic map for 0, including
// password and question settings.
int ImpMaps_IsChanged(IMPORT_MAP_LIST* list, IMPORT_RUN* run, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcIsChanged)) return 0;
    if (!list || !run) return Fail(u, kSrcIsChanged, 0xD003), 0;
    if (n < 0) return 0;
    const IMPORT_MAP* ref = n == 0 ? &run->automatic : Slot(list, n);
    // A deleted map counts as missing, so a defined working map is reported as changed against it.
    if (ref && !Defined(*ref) && n > 0) ref = nullptr;
    if (n == 0 && ref) {
        // The automatic map counts as defined for the comparison.
        IMPORT_MAP a = *ref;
        // The flag is set on a local copy, which leaves the run's automatic map untouched. The
        // copy shares the original's blocks and must not free them.
        a.flags |= IMP_MAP_DEFINED;
        if (!ImpMap_Equal(&a, &run->working)) return 1;
    } else if (!ImpMap_Equal(ref, &run->working)) {
        return 1;
    }
    QST_STORE* s = Store();
    if (s && s->pwd && !Qst_PwdQstEqual(s->pwd, &run->pwd)) return 1;
    const int slot = n > 0 && n + 1 <= QST_CLEAN_MAX_SLOT ? n + 1 : 0;
    for (int q = 1; q <= Qst_Count(s); ++q)
        if (RunSetting(run, q) != SettingsOf(s, q, slot, 0)) return 1;
    return 0;
}

// The slot stays in the list as a gap, so that the other maps keep their numbers.
void ImpMaps_Delete(IMPORT_MAP_LIST* list, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcDelete)) return;
    IMPORT_MAP* m = Slot(list, n);
    if (!m || !Defined(*m)) return Report(u, kSrcDelete, 0xD005);
    ImpMap_Free(m);
    m->fieldCount = 0;
    QST_STORE* s = Store();
    // ImpMaps_FreeSlot may give this number out again, and a new map must not find the deleted
    // one's cleaning settings.
    for (int q = 1; s && n + 1 <= QST_CLEAN_MAX_SLOT && q <= Qst_Count(s); ++q)
        if (QST_RCD* r = Qst_Get(s, q)) Qst_ClearCleanSlot(r, n + 1);
    Notify();
}

// The kind is not looked at: any defined map that carries the number counts as a user.
int ImpMaps_UsesNameSet(const IMPORT_MAP_LIST* list, int n) {
    if (!list || !list->slots) return 0;
    for (int i = 0; i < list->count; ++i)
        if (Defined(list->slots[i]) && list->slots[i].nameStyle == n) return 1;
    return 0;
}

// Carries a renumbering of questions or documents into all defined maps. For documents this
// affects intoQstnr alone; fromQstnr keeps its number.
int ImpMaps_Renumber(IMPORT_MAP_LIST* list, uint32_t kind, int from, int to, int* changed) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRenumber)) return TopErr(u);
    if (!list || from == to || (kind != KIND_QST && kind != KIND_DOC)) return 0;
    int dummy = 0;
    int* ch = changed ? changed : &dummy;
    for (int i = 0; i < list->count; ++i) {
        IMPORT_MAP& m = list->slots[i];
        if (!Defined(m)) continue;
        if (kind == KIND_QST) {
            for (int k = 0; m.fields && k < m.fieldCount; ++k) {
                IMPORT_FIELD& f = m.fields[k];
                // Targets of 0 and below are not project questions and do not take part in their
                // renumbering.
                if (!(f.flags & IMP_FLD_ASSIGNED) || f.question <= 0) continue;
                RenumberAnItem(&f.question, from, to, ch);
                // A field of a deleted question feeds nothing: target 0 is
                // the form pseudo-question.
                if (f.question == 0) f.flags = 0;
            }
            if ((m.flags & IMP_MAP_KEYED) && m.keyQst > 0) {
                RenumberAnItem(&m.keyQst, from, to, ch);
                // Without this, a deleted key question would leave 0 behind, and the map would
                // still claim to have a key.
                if (m.keyQst == 0) ImpMap_ClearKey(&m);
            }
        } else if (m.intoQstnr != 0) {
            RenumberAnItem(&m.intoQstnr, from, to, ch);
        }
    }
    return 0;
}

// Marks the maps that depend on a changed document, question or scale for review. Maps marked
// before are passed over, so a notice goes out once per newly marked map.
int ImpMaps_OnItemChanged(IMPORT_MAP_LIST* list, uint32_t kind, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcChanged)) return TopErr(u);
    if (!list || n <= 0 || (kind != KIND_DOC && kind != KIND_QST && kind != KIND_SCALE)) return 0;
    QST_STORE* s = Store();
    bool scaleUsed = false;
    // Looks for any question that uses the scale. One is enough to mark all maps, whether or not
    // they map that question.
    for (int q = 1; kind == KIND_SCALE && s && !scaleUsed && q <= Qst_Count(s); ++q) {
        const QST_RCD* r = Qst_Get(s, q);
        scaleUsed = r && r->scale == n;
    }
    for (int i = 0; i < list->count; ++i) {
        IMPORT_MAP& m = list->slots[i];
        if (!Defined(m) || (m.flags & IMP_MAP_REVIEW)) continue;
        const bool keyed = (m.flags & IMP_MAP_KEYED) != 0;
        bool hit = false;
        if (kind == KIND_DOC) {
            hit = m.intoQstnr == n;
        } else if (kind == KIND_SCALE) {
            hit = scaleUsed;
            if (!hit && keyed && m.keyQst > 0 && s) {
                const QST_RCD* r = Qst_Get(s, m.keyQst);
                hit = r && r->scale == n;
            }
        } else {
            const SCALE_RCD* sc = s ? Qst_GetScale(s, n) : nullptr;
            if (Pending(u)) return Leave(u, kSrcChanged);
            // A map without fields counts as affected by every question. Part 1 matters only for a
            // check box scale with an "other" entry, and the key question counts even when no
            // field feeds it.
            hit = !m.fields || m.fieldCount == 0 || ImpMap_FindField(&m, n, 0, 0, nullptr) ||
                  (sc && Scale_Kind(sc) == SC_CHECKBOX && Scale_HasOther(sc) &&
                   ImpMap_FindField(&m, n, 1, 0, nullptr)) ||
                  (keyed && m.keyQst == n);
        }
        if (hit) {
            m.flags |= IMP_MAP_REVIEW;
            Notify();
        }
    }
    return Leave(u, kSrcChanged);
}

// Null when no project is open; ImpMaps_UsesNameSet accepts that and answers 0.
IMPORT_MAP_LIST* ImpMaps_Project() {
    PROJECT* p = Proj_Get();
    return p ? static_cast<IMPORT_MAP_LIST*>(p->slot[PS_IMP_SETUPS]) : nullptr;
}

int ImpMaps_NameSetInUse(int n) {
    return ImpMaps_UsesNameSet(ImpMaps_Project(), n) || ExpMaps_NameSetInUse(n);
}

// ---- the manager ----

namespace {

int MgrCreate(PROJECT*, void** holder) {
    IMPORT_MAP_LIST* l = nullptr;
    ImpMaps_New(&l);
    *holder = l;
    return l ? 0 : Leave(U(), kSrcNew);
}
void MgrFree(PROJECT*, void** holder, int) {
    auto* l = static_cast<IMPORT_MAP_LIST*>(*holder);
    ImpMaps_Free(&l);
    *holder = l;
}
int MgrCopy(PROJECT*, const void* mgr, void** out, void* const*) {
    IMPORT_MAP_LIST* l = nullptr;
    ImpMaps_CopyForUndo(static_cast<const IMPORT_MAP_LIST*>(mgr), &l);
    *out = l;
    return l ? 0 : Leave(U(), kSrcListCopy);
}
int MgrRenumber(void* mgr, uint32_t kind, int from, int to, int* changed) {
    return ImpMaps_Renumber(static_cast<IMPORT_MAP_LIST*>(mgr), kind, from, to, changed);
}
int MgrChanged(void* mgr, uint32_t kind, int n) {
    return ImpMaps_OnItemChanged(static_cast<IMPORT_MAP_LIST*>(mgr), kind, n);
}

} // namespace

// The entries are matched by position, so their order must follow PROJ_MGR_OPS. The functions
// above only turn the manager's void pointers into a list.
const PROJ_MGR_OPS ImpMaps_MgrOps = {MgrCreate,   nullptr,    MgrFree,      MgrCopy,
                                     MgrRenumber, MgrChanged, Proj_NotInUse};
