// Export maps: the field entry, the map record, the list of slots, its
// project-file section and the project manager.
#include "interchange/exp_map.h"

#include <cstdio>
#include <cstring>

#include "interchange/exp_job.h"
#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "project/projchange.h"
#include "project/project.h"
#include "project/sites.h"
#include "questionnaire/qst_fields.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "report/rpt_util.h"
#include "tiles/txsty.h"
#include "util/packedstr.h"
#include "util/progress.h"
#include "util/renum.h"
#include "tiles/textblock.h"

using namespace rptutil;

namespace {

enum : uint16_t {
    kSrcInit = 0x6A1C,
    kSrcFree = 0x6A10,
    kSrcCopy = 0x6A21,
    kSrcFind = 0x6A14,
    kSrcNumText = 0x6971,
    kSrcFill = 0x6A15,
    kSrcNew = 0x6A11,
    kSrcListFree = 0x6A17,
    kSrcListCopy = 0x6943,
    kSrcWrite = 0x6A18,
    kSrcRead = 0x6A19,
    kSrcNextKind = 0x6A1A,
    kSrcFreeSlot = 0x6A44,
    kSrcLoad = 0x6A35,
    kSrcSave = 0x6A1B,
    kSrcIsChanged = 0x6A34,
    kSrcDelete = 0x6A45,
    kSrcRenumber = 0x6A4C,
    kSrcAffected = 0x6A4D,
};

// The two masks cover the same nine bits with opposite meaning: in the reserved word these bits
// are cleared, in keyRules they are the ones kept.
constexpr uint32_t kReservedCleared = 0x1FF;
constexpr uint32_t kKeyRulesKept = 0x1FF;

QST_STORE* Store() {
    return Qst_ProjectStore();
}

// Never returns null: a missing map, list or text reads as an empty string, so callers can test
// the first character directly.
const char* Setting(const EXP_MAP* m, int i) {
    const char* t = m && m->dbSettings ? PACKEDSTR::GetStr(m->dbSettings, i) : nullptr;
    return t ? t : "";
}

// A packed list of the nine settings with text i replaced.
void ReplaceSetting(EXP_MAP* m, int i, const char* text) {
    const char* texts[kExpDbSettingCount];
    // texts points into these strings, so they have to live until Create has built the new list. A
    // map without a list gets a full one, with empty strings for the other settings.
    std::string keep[kExpDbSettingCount];
    for (int k = 0; k < kExpDbSettingCount; ++k) {
        keep[k] = k == i ? (text ? text : "") : Setting(m, k);
        texts[k] = keep[k].c_str();
    }
    PACKEDSTR* list = nullptr;
    Create(&list, kExpDbSettingCount, int(sizeof(const char*)), texts);
    // The old list is released only once the new one exists; if Create yields nothing, the map
    // keeps its settings.
    if (!list) return;
    m->dbSettings = FreeBlk(U(), m->dbSettings);
    m->dbSettings = list;
}

// Null and empty count as equal, so a map without a name matches one with an empty name.
bool SameText(const char* a, const char* b) {
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

bool SameSettings(const EXP_MAP* a, const EXP_MAP* b) {
    const int na = PACKEDSTR::Count(a->dbSettings), nb = PACKEDSTR::Count(b->dbSettings);
    if (na != nb) return false;
    for (int i = 0; i < na; ++i)
        if (!SameText(PACKEDSTR::GetStr(a->dbSettings, i), PACKEDSTR::GetStr(b->dbSettings, i)))
            return false;
    return true;
}

bool IsMultiBoxes(const SCALE_RCD* sc) {
    return sc && Scale_Kind(sc) == SC_CHECKBOX && Scale_IsMulti(sc);
}

void Notify() {
    Proj_NotifyItemChanged(kExpMapChangeKind, 0);
}

bool Used(const EXP_MAP& m) {
    return (m.flags & EXP_MAP_IN_USE) != 0;
}

// A clear password of an older file becomes protected.
void ProtectClearPassword(EXP_MAP* m) {
    const char* stored = Setting(m, kExpDbPassword);
    if (!*stored) return;
    std::string open;
    if (!Site_OpenPassword(stored, &open) || open != stored) return; // protected already
    std::string prot;
    if (!Site_ProtectPassword(open.c_str(), &prot)) prot.clear();
    ReplaceSetting(m, kExpDbPassword, prot.c_str());
}

} // namespace

// ---- the field entry ----

const EXP_FLD* ExpFld_Find(const EXP_FLD* entries, int count, int question, int part, int box,
                           int* index, int start, int anyPart) {
    // Finds the entry for a question with a part or a box, and sets index to its place counted
    // from 1, or 0 if there is none. start counts from 0, so passing the last index as start
    // continues just after that hit. The search wraps, so a sole match is found again.
    MORVELL_UTIL* u = U();
    if (index) *index = 0;
    if (Refuse(u, kSrcFind)) return nullptr;
    // A part and a box can't be asked for together. Negative questions are accepted down to -5.
    if ((part && box) || part < 0 || box < 0 || question < -5) {
        Report(u, kSrcFind, 0xD005);
        return nullptr;
    }
    if (!entries || count < 1) return nullptr;
    if (start < 0 || start >= count) start = 0;
    for (int k = 0; k < count; ++k) {
        // Visits each entry once, going round the end: with 5 entries and start 3 the order is 3,
        // 4, 0, 1, 2.
        const int i = (start + k) % count;
        const EXP_FLD& e = entries[i];
        if (!ExpFld_InUse(e) || e.question != question) continue;
        bool match;
        // anyPart works only for real questions, those above 0. With box 0 just the part is
        // compared, so a box entry whose part is 0 also matches a search for the question alone.
        if (anyPart && question > 0)
            match = true;
        else if (box == 0)
            match = ExpFld_Part(e) == part;
        else
            match = ExpFld_Box(e) == box;
        if (match) {
            if (index) *index = i + 1;
            return &e;
        }
    }
    return nullptr;
}

// ---- the map record ----

void ExpMap_Init(EXP_MAP* m, int kind) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcInit)) return;
    if (!m) return Report(u, kSrcInit, 0xD003);
    if (kind < 1 || kind > 7) return Report(u, kSrcInit, 0xD005);
    // This overwrites the block pointers without freeing them, so a map that owns blocks must go
    // through ExpMap_Free first.
    std::memset(static_cast<void*>(m), 0, sizeof *m);
    m->mu.Initialize(u);
    // The kind is stored inside flags, so later code must change single flag bits and not assign
    // the whole word.
    m->flags = uint32_t(kind) << EXP_MAP_KIND_SHIFT;
    if (kind == EXP_KIND_TEXT) m->flags |= EXP_MAP_BLANK_EMPTY;
    ExpMap_DefaultKeyRules(m);
}

void ExpMap_DefaultKeyRules(EXP_MAP* m) {
    // Replaces only the low nine bits, those that copying and comparing use, and leaves the higher
    // ones alone.
    if (m) m->keyRules = (m->keyRules & ~kKeyRulesKept) | kExpKeyRulesDefault;
}

// Frees the blocks a map owns but not the record itself, which may be a slot in a list. It stops
// at the first error with the remaining pointers intact, and clears the in-use flag only when all
// three blocks are gone. fldCount is left as it was.
void ExpMap_Free(EXP_MAP* m) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFree) || !m) return;
    m->name = FreeBlk(u, m->name);
    if (Pending(u)) return (void)Leave(u, kSrcFree);
    m->flds = FreeBlk(u, m->flds);
    if (Pending(u)) return (void)Leave(u, kSrcFree);
    m->dbSettings = FreeBlk(u, m->dbSettings);
    if (Pending(u)) return (void)Leave(u, kSrcFree);
    m->flags &= ~EXP_MAP_IN_USE;
}

// Makes a deep copy. Blocks that the target already owns are not freed here, so callers that reuse
// a map, such as ExpMaps_Load and ExpMaps_Save, call ExpMap_Free on it first.
void ExpMap_Copy(const EXP_MAP* from, EXP_MAP* to) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCopy)) return;
    if (!from) return Report(u, kSrcCopy, 0xD003);
    if (!to) return Report(u, kSrcCopy, 0xD001);
    *to = *from;
    // The struct assignment made both maps point to the same blocks. The pointers are cleared
    // before duplicating, so that freeing the target after an error can't release the source's
    // blocks.
    to->name = nullptr;
    to->flds = nullptr;
    to->dbSettings = nullptr;
    to->reserved &= ~kReservedCleared;
    to->keyRules &= kKeyRulesKept;
    // The assignment also copied the source's mu, so the target needs its own set up again.
    to->mu.Initialize(u);
    to->name = static_cast<char*>(DupBlk(from->name));
    to->flds = static_cast<EXP_FLD*>(DupBlk(from->flds));
    to->dbSettings = static_cast<PACKEDSTR*>(DupBlk(from->dbSettings));
    Leave(u, kSrcCopy);
}

// Decides whether two maps would export alike. Two null or unused maps are equal whatever else
// they hold, and a setting is compared only for the kinds that use it: a different ansLimit does
// not separate two maps of kind 2. document is not compared.
bool ExpMap_IsSame(const EXP_MAP* a, const EXP_MAP* b) {
    if (!a || !Used(*a)) return !b || !Used(*b);
    if (!b || !Used(*b)) return false;
    const int kind = ExpMap_Kind(a);
    auto same = [&](uint32_t bits) { return (a->flags & bits) == (b->flags & bits); };
    if (kind != ExpMap_Kind(b) || a->fldCount != b->fldCount ||
        !same(EXP_MAP_KEYED | EXP_MAP_LABELS) || a->formSel != b->formSel ||
        !SameText(a->name, b->name))
        return false;
    if ((kind == 1 || kind == 2 || kind == 5 || kind == 6) &&
        !same(EXP_MAP_SPLIT_BOXES | EXP_MAP_SPLIT_LIST))
        return false;
    if ((kind == 1 || kind == 2) && !same(EXP_MAP_NAMES_RECORD)) return false;
    if (kind == 1 && (!same(EXP_MAP_BLANK_EMPTY | EXP_MAP_QUOTE_ALL) || a->ansLimit != b->ansLimit))
        return false;
    if (kind == 5 || kind == 6) {
        if (a->nameSet != b->nameSet || a->ansLimit != b->ansLimit) return false;
        if (kind == 5 && (!SameSettings(a, b) || a->serverType != b->serverType)) return false;
    }
    // The keyed flags were found equal above, so testing one map is enough. Key question and rules
    // count only for keyed maps.
    if ((a->flags & EXP_MAP_KEYED) && (!same(EXP_MAP_DB_RESERVED) || a->keyQst != b->keyQst ||
                                       (a->keyRules & 0x1FF) != (b->keyRules & 0x1FF)))
        return false;
    // Entries are compared place by place, so the same fields in another order make a different
    // map. A missing array equals only another missing one.
    for (int i = 0; i < a->fldCount; ++i) {
        const EXP_FLD* x = a->flds ? &a->flds[i] : nullptr;
        const EXP_FLD* y = b->flds ? &b->flds[i] : nullptr;
        if (!x || !y) {
            if (x != y) return false;
            continue;
        }
        if (x->question != y->question || ExpFld_InUse(*x) != ExpFld_InUse(*y) ||
            ExpFld_Part(*x) != ExpFld_Part(*y) || ExpFld_Box(*x) != ExpFld_Box(*y))
            return false;
    }
    return true;
}

// A null map counts as not found and raises no error. index has to be zeroed here because
// ExpFld_Find is not reached in that case.
const EXP_FLD* ExpMap_FindFld(const EXP_MAP* m, int question, int part, int box, int* index,
                              int start) {
    if (!m) {
        if (index) *index = 0;
        return nullptr;
    }
    return ExpFld_Find(m->flds, m->flds ? m->fldCount : 0, question, part, box, index, start, 0);
}

// The caller's buffer must hold 16 characters. An entry in third place gives "3", or "3 S" if part
// 0 was asked for and the entry carries the S mark. If nothing is found, the text is empty.
void ExpMap_FldNumberText(const EXP_MAP* m, char* text, int question, int part, int box) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNumText)) return;
    if (!text) return Report(u, kSrcNumText, 0xD001);
    text[0] = 0;
    int index = 0;
    const EXP_FLD* e = ExpMap_FindFld(m, question, part, box, &index, 0);
    if (!e) return;
    std::snprintf(text, 16, "%d%s", index, part == 0 && (e->flags & EXP_FLD_S_MARK) ? " S" : "");
}

// Builds the field list of a kind 5 or 6 map by matching names: each answer field's name in the
// map's name set is looked up among the target's names, and the entry goes to the place where the
// name stands. The list therefore follows the target's field order.
void ExpMap_FillFromNames(EXP_MAP* m, const PACKEDSTR* names, int count, int otherTexts) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFill)) return;
    if (!m) return Report(u, kSrcFill, 0xD003);
    QST_STORE* s = Store();
    const int kind = ExpMap_Kind(m);
    const bool split = (m->flags & EXP_MAP_SPLIT_BOXES) != 0;
    // The name set and the map must agree on splitting boxes; otherwise the walk below would
    // produce boxes for which the set has no matching names.
    const bool setSplit = m->nameSet > 0 && FldSet_IsSplitBoxes(s, m->nameSet);
    if ((kind != 5 && kind != 6) || !s || !Qst_IsNamingStyleValid(s, m->nameSet) ||
        m->nameSet == 0 || setSplit != split || count < 0 || count > kExpTargetFieldsMax)
        return Report(u, kSrcFill, 0xD011);
    // The block is kept if it already has the right number of entries. The new count is stored
    // before allocating; an allocation error leaves the function at once.
    if (m->fldCount != count || !m->flds) {
        m->flds = FreeBlk(u, m->flds);
        m->fldCount = int16_t(count);
        if (count > 0) m->flds = AllocBlk<EXP_FLD>(u, long(count) * 4);
        if (Pending(u)) return (void)Leave(u, kSrcFill);
    }
    // Target fields that match no answer field must read as not in use, so the entries are zeroed
    // first.
    if (m->flds) std::memset(m->flds, 0, size_t(count) * 4);
    m->flags &= ~EXP_MAP_DB_RESERVED;
    // q, part and box carry the walk's place from one call to the next, so the loop body must not
    // change them.
    int q = -2, part = 0, box = 0;
    while (Qst_NextAnsFld(s, 1, split, otherTexts, 1, &q, &part, &box) == 1) {
        const char* name = Qst_GetFldName(s, m->nameSet, q, part, box);
        if (!name || !*name) continue;
        const int w = PACKEDSTR::FindUnsorted(names, name, 0);
        // Answer fields unknown to the target are skipped, as is a match beyond the entries
        // allocated. If two answer fields share a name, the later one takes the entry.
        if (w < 0 || w >= count) continue;
        m->flds[w].question = int16_t(q);
        // Part and box share one word with the in-use bit. Both are masked first, so that a large
        // value can't spill into the neighbouring bits.
        m->flds[w].flags =
            uint16_t((part & EXP_FLD_PART_MASK) | ((box & EXP_FLD_BOX_MASK) << EXP_FLD_BOX_SHIFT) |
                     EXP_FLD_IN_USE);
    }
    Leave(u, kSrcFill);
}

// Returns false only if the stored password can't be opened, and clear is then empty. A null map
// gives an empty password and true.
bool ExpMap_GetPassword(const EXP_MAP* m, std::string* clear) {
    clear->clear();
    if (!m) return true;
    if (Site_OpenPassword(Setting(m, kExpDbPassword), clear)) return true;
    clear->clear();
    return false;
}

// Without EXP_MAP_KEEP_PASSWORD an empty password is stored and the call still succeeds. If
// protecting fails, an empty one is stored too, but the result is false.
bool ExpMap_SetPassword(EXP_MAP* m, const char* clear) {
    if (!m) return false;
    std::string prot;
    bool ok = true;
    if (m->flags & EXP_MAP_KEEP_PASSWORD) ok = Site_ProtectPassword(clear, &prot);
    if (!ok) prot.clear();
    ReplaceSetting(m, kExpDbPassword, prot.c_str());
    return ok;
}

// The stored layout, one description for the reader, the writer and the
// layout listing: the name and the blocks come back null; the file holds the
// reserved word's low bits and the key rules' high bits as the writer had
// them, and a reader clears them.
template <class IO> void Fields(IO& io, EXP_MAP& m) {
    // The order and widths of these calls are the record's layout, so changing either would alter
    // how existing project files are read.
    io.Zero("mu", 4);
    ZQ_PTR(io, "name", m.name);
    io.U32("flags", m.flags);
    io.UnkeptBits("reserved", m.reserved, kReservedCleared);
    io.I16("formSel", m.formSel);
    io.I16("ansLimit", m.ansLimit);
    io.Bytes("spare", m.spare);
    io.I16("nameSet", m.nameSet);
    io.I16("document", m.document);
    io.I16("fldCount", m.fldCount);
    ZQ_PTR(io, "flds", m.flds);
    ZQ_PTR(io, "dbSettings", m.dbSettings);
    io.I16("serverType", m.serverType);
    io.I16("keyQst", m.keyQst);
    io.UnkeptBits("keyRules", m.keyRules, ~kKeyRulesKept);
}

// Covers the fixed record only. The name, the fields and the settings are separate blocks, which
// ExpMaps_Write puts after it.
void ExpMap_EncodeRecord(const EXP_MAP* m, uint8_t out[kExpMapRecordSize]) {
    pbase::WriteFields(out, kExpMapRecordSize, *m);
}

void ExpMap_DecodeRecord(const uint8_t in[kExpMapRecordSize], EXP_MAP* m) {
    pbase::ReadFields(in, kExpMapRecordSize, *m);
}

// count is the only value carried; the other places exist to keep the header's size.
template <class IO> void Fields(IO& io, MAP_LIST_HEAD& h) {
    io.Zero("mu", 4);
    io.I16("count", h.count);
    io.Zero("spare6", 2);
    io.Zero("slots", 4);
}

void MapList_EncodeHead(const MAP_LIST_HEAD& h, uint8_t* out) {
    pbase::WriteFields(out, kExpMapListHeaderSize, h);
}

void MapList_DecodeHead(const uint8_t* in, MAP_LIST_HEAD& h) {
    pbase::ReadFields(in, kExpMapListHeaderSize, h);
}

std::string ExpMap_Layouts() {
    return pbase::LayoutText<EXP_MAP>("EXP_MAP", kExpMapRecordSize) +
           pbase::LayoutText<MAP_LIST_HEAD>("MAP_LIST_HEAD", kExpMapListHeaderSize);
}

// ---- the list ----

void ExpMaps_New(EXP_MAP_LIST** holder) {
    // The holder is set only on success and its old value is not freed, so it should not own a
    // list when this is called.
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNew)) return;
    if (!holder) return Report(u, kSrcNew, 0xD002);
    auto* l = AllocBlk<EXP_MAP_LIST>(u, sizeof(EXP_MAP_LIST));
    if (!l) return (void)Leave(u, kSrcNew);
    std::memset(static_cast<void*>(l), 0, sizeof *l);
    l->mu.Initialize(u);
    *holder = l;
}

// Frees from the inside out: the maps' blocks, the slot array, then the list. An error stops it
// before the array goes, leaving the holder on a list that still owns what remains.
void ExpMaps_Free(EXP_MAP_LIST** holder) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcListFree) || !holder || !*holder) return;
    EXP_MAP_LIST* l = *holder;
    for (int i = 0; l->slots && i < l->count && !Pending(u); ++i)
        ExpMap_Free(&l->slots[i]);
    if (Pending(u)) return (void)Leave(u, kSrcListFree);
    l->slots = FreeBlk(u, l->slots);
    *holder = FreeBlk(u, l);
}

namespace {

// Grows the list to count slots, the new ones zeroed and linked.
bool Grow(EXP_MAP_LIST* l, int count) {
    // Going from 4 to 7 slots zeroes the three from index 4 on. The array may move, so pointers to
    // slots taken earlier must not be used afterwards. On failure the list keeps its old array and
    // count.
    MORVELL_UTIL* u = U();
    if (count <= l->count) return true;
    EXP_MAP* s = l->slots ? ReSizeBlk(u, l->slots, long(count) * long(sizeof(EXP_MAP)))
                          : AllocBlk<EXP_MAP>(u, long(count) * long(sizeof(EXP_MAP)));
    if (!s) return false;
    std::memset(static_cast<void*>(s + l->count), 0, size_t(count - l->count) * sizeof(EXP_MAP));
    for (int i = l->count; i < count; ++i)
        s[i].mu.Initialize(u);
    l->slots = s;
    l->count = int16_t(count);
    return true;
}

} // namespace

// The holder receives the copy only when each slot has been copied, so a null result tells MgrCopy
// that it failed.
void ExpMaps_Copy(const EXP_MAP_LIST* list, EXP_MAP_LIST** holder) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcListCopy)) return;
    if (!list || !holder) return Report(u, kSrcListCopy, 0xD003);
    EXP_MAP_LIST* l = nullptr;
    ExpMaps_New(&l);
    if (!l) return (void)Leave(u, kSrcListCopy);
    if (Grow(l, list->count))
        for (int i = 0; i < list->count && !Pending(u); ++i)
            ExpMap_Copy(&list->slots[i], &l->slots[i]);
    if (Pending(u)) {
        Leave(u, kSrcListCopy);
        // ExpMaps_Free refuses to work while an error is pending. The error is put aside for this
        // scope so that the partial copy can be released.
        ErrAside aside;
        ExpMaps_Free(&l);
        return;
    }
    *holder = l;
}

// Writes the header, then each slot's record, followed for a used slot by its name, fields and
// settings, and last the checksum over all of it. Unused slots are written too, because the
// questions store their choices by slot number and the numbers must not shift.
int ExpMaps_Write(const EXP_MAP_LIST* list, TILE_RCDIO& io) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcWrite)) return TopErr(u);
    if (!list) return Fail(u, kSrcWrite, 0xD003);
    uint32_t cs = 0;
    uint8_t head[kExpMapListHeaderSize];
    MapList_EncodeHead({list->count}, head);
    int rc = io.WriteSized(head, kExpMapListHeaderSize, &cs);
    if (!rc) BumpProgress();
    for (int i = 0; !rc && i < list->count; ++i) {
        const EXP_MAP& m = list->slots[i];
        uint8_t rec[kExpMapRecordSize];
        ExpMap_EncodeRecord(&m, rec);
        rc = io.WriteSized(rec, kExpMapRecordSize, &cs);
        if (!rc && Used(m)) rc = TextBlock_Write(io, m.name, &cs);
        if (!rc && Used(m)) rc = io.WriteBlock(m.flds, &cs);
        if (!rc && Used(m)) rc = io.WriteBlock(m.dbSettings, &cs);
    }
    if (!rc) rc = io.WriteCS(cs);
    if (!rc && Pending(u)) rc = Leave(u, kSrcWrite);
    return rc;
}

// Reads what ExpMaps_Write stores and also the layouts of older revisions. The holder must be
// empty on entry, or an existing list would be lost.
int ExpMaps_Read(TILE_RCDIO& io, EXP_MAP_LIST** holder) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRead)) return TopErr(u);
    if (!holder || *holder) return Fail(u, kSrcRead, 0xD005);
    const int rev = io.Revision();
    uint32_t cs = 0;
    uint8_t head[kExpMapListHeaderSize] = {};
    int len = 0;
    if (int rc = io.ReadSized(head, &len, kExpMapListHeaderSize, &cs)) return rc;
    MAP_LIST_HEAD h{};
    MapList_DecodeHead(head, h);
    const int count = h.count;
    if (len != kExpMapListHeaderSize || count < 0) return 3;
    EXP_MAP_LIST* l = nullptr;
    ExpMaps_New(&l);
    if (!l) return Leave(u, kSrcRead);
    int rc = Grow(l, count) ? 0 : 13;
    FILE_PROGRESS* fp = Proj_GetFileProgress();
    for (int i = 0; !rc && i < count; ++i) {
        if (fp && fp->IsStarted()) fp->SetValue(int32_t(io.Position()));
        EXP_MAP* m = &l->slots[i];
        uint8_t rec[kExpMapRecordSize] = {};
        int got = 0;
        rc = io.ReadSized(rec, &got, kExpMapRecordSize, &cs);
        if (rc) break;
        ExpMap_DecodeRecord(rec, m);
        m->mu.Initialize(u);
        // Sorts records by revision and length. Above 3005 a record counts as full, at 3005 only
        // if it has the full length, and from 3001 the short length is accepted as well. Any other
        // length marks the record as dropped, except the full length in an older revision, which
        // is read without settings.
        const bool full = rev > 3005 || (rev == 3005 && got == kExpMapRecordSize);
        const bool shortRcd = !full && rev >= 3001 && got == kExpMapShortRecordSize;
        const bool dropped = !full && !shortRcd && got != kExpMapRecordSize;
        // The blocks are read even for a record that will be dropped, since the file position and
        // the checksum have to pass over them.
        if (Used(*m) || rev < 2908) {
            m->name = TakeBlk<char>(io, &cs, &rc);
            if (!rc && !TextBlockOk(m->name)) rc = 3;
            // Before revision 2908 the in-use flag is not relied on: it is derived here, and only
            // a PML map with a name becomes used.
            if (!rc && rev < 2908) {
                const bool named = m->name && m->name[0];
                m->flags &= ~EXP_MAP_IN_USE;
                if (named && ExpMap_Kind(m) == EXP_KIND_PML) m->flags |= EXP_MAP_IN_USE;
            }
            m->flds = TakeBlk<EXP_FLD>(io, &cs, &rc);
            // Later loops index flds up to fldCount, so the block must match it exactly: 10
            // entries need 40 bytes.
            if (!rc && (m->fldCount < 0 || BlkSize(m->flds) != 4L * m->fldCount)) rc = 3;
            if (full) {
                m->dbSettings = TakeBlk<PACKEDSTR>(io, &cs, &rc);
                if (!rc && !PackedBlockOk(m->dbSettings)) rc = 3;
                // Runs only after the block has passed its check, because it reads the texts
                // inside it.
                if (!rc) ProtectClearPassword(m);
            } else if (shortRcd) {
                // These are the last values of the layout, beyond the end of a short record, so
                // they are set explicitly.
                m->serverType = 0;
                m->keyQst = 0;
                m->keyRules = 0;
            }
        }
        // Up to revision 2912 this bit is not taken as the split-list setting.
        if (rev <= 2912) m->flags &= ~EXP_MAP_SPLIT_LIST;
        // An unused slot holds no blocks (before 2908 it was read with them);
        // a record of a length its revision does not know reads as unused.
        if (!rc && (!Used(*m) || dropped)) ExpMap_Free(m);
    }
    if (!rc) rc = io.ReadCS(cs);
    return ListEndRead(rc, l, holder, ExpMaps_Free, kSrcRead);
}

// Steps through the used maps of one kind. Start with position 0 and pass the same variable again:
// after a hit in slot 3 the next call begins at slot 4. At the end position is count + 1 and the
// result null. variant matters only for text maps (tab) and PML maps (PML20).
EXP_MAP* ExpMaps_NextOfKind(EXP_MAP_LIST* list, int* position, int kind, int variant) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNextKind)) return nullptr;
    if (!list || !position) return Report(u, kSrcNextKind, 0xD003), nullptr;
    int p = *position < 1 ? 1 : *position + 1;
    for (; p <= list->count; ++p) {
        EXP_MAP* m = &list->slots[p - 1];
        if (!Used(*m) || ExpMap_Kind(m) != kind) continue;
        if (kind == EXP_KIND_TEXT && ((m->flags & EXP_MAP_TAB) != 0) != (variant != 0)) continue;
        if (kind == EXP_KIND_PML && ((m->flags & EXP_MAP_PML20) != 0) != (variant != 0)) continue;
        *position = p;
        return m;
    }
    *position = list->count + 1;
    return nullptr;
}

// Returns the first unused slot, counted from 1, or 0 if there is no room. With four used slots it
// returns 5, if the maximum allows, although that slot does not exist yet; the caller has to grow
// the list, as ExpMaps_Save does.
int ExpMaps_FreeSlot(const EXP_MAP_LIST* list) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFreeSlot)) return 0;
    if (!list) return Fail(u, kSrcFreeSlot, 0xD003), 0;
    // The list grows three slots at a time, so it can hold slots past the
    // last one a map may be saved in.
    for (int i = 0; i < list->count && i < kExpMapSlotsMax; ++i)
        if (!Used(list->slots[i])) return i + 1;
    return list->count <= kExpMapSlotsMax - 1 ? list->count + 1 : 0;
}

// Replaces the job's working map with a copy of a slot, or of job->fresh for slot 0. A negative
// slot only empties the working map. For an unused or missing slot src stays null, which
// ExpMap_Copy reports.
void ExpMaps_Load(EXP_MAP_LIST* list, EXP_JOB* job, int slot) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcLoad)) return;
    if (!list || !job) return Report(u, kSrcLoad, 0xD003);
    ExpMap_Free(&job->working);
    if (slot < 0) return;
    const EXP_MAP* src = nullptr;
    if (slot == 0)
        src = &job->fresh;
    else if (slot <= list->count && Used(list->slots[slot - 1]))
        src = &list->slots[slot - 1];
    ExpMap_Copy(src, &job->working);
    // slm is indexed by question number and holds the choice each question stores for this slot.
    // It is cleared first, so slot 0 and questions past the limit read as 0.
    std::memset(job->slm, 0, sizeof job->slm);
    if (slot > 0 && src) {
        QST_STORE* s = Store();
        for (int q = 1; s && q <= Qst_Count(s) && q <= kExpQuestionsMax; ++q)
            job->slm[q] = uint8_t(Qst_GetExpChoice(Qst_Get(s, q), slot));
    }
    Leave(u, kSrcLoad);
}

// Stores the working map in a slot and returns the slot number, or 0 on failure. Slot 0 asks for a
// new slot. The choices in slm go back to the questions, the reverse of ExpMaps_Load.
int ExpMaps_Save(EXP_MAP_LIST* list, EXP_JOB* job, int slot) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSave)) return 0;
    if (!list || !job) return Fail(u, kSrcSave, 0xD003), 0;
    if (slot < 0 || slot > list->count) return Fail(u, kSrcSave, 0xD011), 0;
    bool keep = false;
    if (slot > 0) {
        EXP_MAP* m = &list->slots[slot - 1];
        // The flag must be set before comparing, because ExpMap_IsSame never matches an unused map
        // with a used one.
        job->working.flags |= EXP_MAP_IN_USE;
        keep = ExpMap_IsSame(m, &job->working);
        if (!keep) ExpMap_Free(m);
    } else {
        slot = ExpMaps_FreeSlot(list);
        if (slot == 0) return Fail(u, kSrcSave, 0xD011), 0;
        // With four slots all in use, slot 5 is chosen and the list grows to seven; slots 6 and 7
        // stay zeroed and so count as free next time.
        if (slot > list->count && !Grow(list, list->count + 3)) return Leave(u, kSrcSave), 0;
    }
    job->working.flags |= EXP_MAP_IN_USE;
    // The slot is looked up afresh because Grow may have moved the array.
    if (!keep) ExpMap_Copy(&job->working, &list->slots[slot - 1]);
    if (Pending(u)) return Leave(u, kSrcSave), 0;
    QST_STORE* s = Store();
    for (int q = 1; s && q <= Qst_Count(s) && q <= kExpQuestionsMax; ++q)
        if (QST_RCD* r = Qst_Get(s, q)) {
            // A choice of 0 is removed from the question and not stored as a value. This also runs
            // when the map itself was unchanged, since the choices may differ.
            if (job->slm[q])
                Qst_SetExpChoice(r, slot, job->slm[q]);
            else
                Qst_ClearExpChoice(r, slot);
        }
    Notify();
    return Pending(u) ? (Leave(u, kSrcSave), 0) : slot;
}

// Tells whether the working map or a question's choice differs from what is saved. Slot 0 compares
// with job->fresh and expects each choice to be 0. An empty slot matches only a working map that
// is itself unused.
bool ExpMaps_IsChanged(EXP_MAP_LIST* list, EXP_JOB* job, int slot) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcIsChanged)) return false;
    if (!list || !job) return Fail(u, kSrcIsChanged, 0xD003), false;
    if (slot < 0) return false;
    const EXP_MAP* ref = nullptr;
    if (slot == 0)
        ref = &job->fresh;
    else if (slot <= list->count && Used(list->slots[slot - 1]))
        ref = &list->slots[slot - 1];
    if (!ExpMap_IsSame(ref, &job->working)) return true;
    QST_STORE* s = Store();
    for (int q = 1; s && q <= Qst_Count(s) && q <= kExpQuestionsMax; ++q) {
        const int have = slot == 0 ? 0 : Qst_GetExpChoice(Qst_Get(s, q), slot);
        if (have != job->slm[q]) return true;
    }
    return false;
}

void ExpMaps_Delete(EXP_MAP_LIST* list, int slot) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcDelete)) return;
    if (list && slot >= 1 && slot <= list->count && Used(list->slots[slot - 1])) {
        ExpMap_Free(&list->slots[slot - 1]);
        // ExpMap_Free leaves the count, so it is reset here. The slot stays in the list, which
        // keeps the numbers of the others.
        list->slots[slot - 1].fldCount = 0;
        QST_STORE* s = Store();
        // The questions keep their choices by slot number; without this the next map saved in the
        // slot would meet the old ones.
        for (int q = 1; s && q <= Qst_Count(s) && slot <= kExpMapSlotsMax; ++q)
            if (QST_RCD* r = Qst_Get(s, q)) Qst_ClearExpChoice(r, slot);
    } else {
        Report(u, kSrcDelete, 0xD005);
    }
    // The notice goes out in every case (after a report it is a no-op).
    Notify();
}

int ExpMaps_UsesNameSet(const EXP_MAP_LIST* list, int set) {
    if (!list || set < 1) return 0;
    for (int i = 0; i < list->count; ++i)
        if (Used(list->slots[i]) && list->slots[i].nameSet == set) return 1;
    return 0;
}

// Follows a renumbering of questions, documents or form selects by changing the references in each
// used map. Other kinds are ignored with result 0.
int ExpMaps_Renumber(EXP_MAP_LIST* list, uint32_t kind, int from, int to, int* changed) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRenumber)) return TopErr(u);
    if (!list || from == to) return 0;
    if (kind != KIND_QST && kind != KIND_DOC && kind != KIND_FORM_SEL) return 0;
    int dummy = 0;
    // RenumberAnItem gets a valid counter even if the caller passes none.
    int* ch = changed ? changed : &dummy;
    for (int i = 0; i < list->count; ++i) {
        EXP_MAP& m = list->slots[i];
        if (!Used(m)) continue;
        if (kind == KIND_QST) {
            for (int k = 0; m.flds && k < m.fldCount; ++k)
                if (ExpFld_InUse(m.flds[k])) RenumberAnItem(&m.flds[k].question, from, to, ch);
            // A key question of 0 means none is set and must not be renumbered; the same holds for
            // document and formSel below.
            if ((m.flags & EXP_MAP_KEYED) && m.keyQst != 0) RenumberAnItem(&m.keyQst, from, to, ch);
        } else if (kind == KIND_DOC) {
            if (m.document) RenumberAnItem(&m.document, from, to, ch);
        } else if (m.formSel) {
            RenumberAnItem(&m.formSel, from, to, ch);
        }
    }
    return 0;
}

// Marks the maps that depend on a changed item and sends one notice for all of them together. Maps
// already marked are skipped, so they cause no further notice.
int ExpMaps_MarkAffected(EXP_MAP_LIST* list, uint32_t kind, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcAffected)) return TopErr(u);
    if (!list || n <= 0) return 0;
    if (kind != KIND_DOC && kind != KIND_QST && kind != KIND_SCALE && kind != KIND_FORM_SEL)
        return 0;
    QST_STORE* s = Store();
    bool notify = false;
    for (int i = 0; i < list->count; ++i) {
        EXP_MAP& m = list->slots[i];
        if (!Used(m) || (m.flags & EXP_MAP_AFFECTED)) continue;
        const bool keyed = (m.flags & EXP_MAP_KEYED) != 0;
        bool hit = false;
        if (kind == KIND_QST) {
            const SCALE_RCD* sc = s ? Qst_GetScale(s, n) : nullptr;
            if (Pending(u)) return Leave(u, kSrcAffected);
            // A map without a field list counts as affected by any question. Otherwise the
            // question has to be listed, alone or as the other text of a checkbox, or be the key
            // of a keyed map.
            hit = !m.flds || ExpMap_FindFld(&m, n, 0, 0, nullptr, 0) ||
                  (sc && Scale_Kind(sc) == SC_CHECKBOX && Scale_HasOther(sc) &&
                   ExpMap_FindFld(&m, n, 1, 0, nullptr, 0)) ||
                  (keyed && m.keyQst == n);
        } else if (kind == KIND_SCALE) {
            // Any question of the project with this scale is enough; the map's own field list is
            // not consulted.
            for (int q = 1; s && !hit && q <= Qst_Count(s); ++q) {
                const QST_RCD* r = Qst_Get(s, q);
                hit = r && r->scale == n;
            }
            if (!hit && keyed && m.keyQst > 0 && s) {
                const QST_RCD* r = Qst_Get(s, m.keyQst);
                hit = r && r->scale == n;
            }
        } else if (kind == KIND_DOC) {
            hit = m.document == n;
        } else if (m.formSel == n) {
            // A changed form select sends the notice but does not mark the map as affected.
            notify = true;
        }
        if (hit) {
            m.flags |= EXP_MAP_AFFECTED;
            notify = true;
        }
    }
    if (notify) Notify();
    return Leave(u, kSrcAffected);
}

// Null if there is no project. The list still belongs to the project's slot, so callers must not
// free it.
EXP_MAP_LIST* ExpMaps_Project() {
    PROJECT* p = Proj_Get();
    return p ? static_cast<EXP_MAP_LIST*>(p->slot[PS_EXP_MAPS]) : nullptr;
}

int ExpMaps_NameSetInUse(int n) {
    return ExpMaps_UsesNameSet(ExpMaps_Project(), n);
}

// ---- the manager ----

namespace {

// The holder is written in both cases, so after a failure it is null and the result is the code
// from Leave.
int MgrCreate(PROJECT*, void** holder) {
    EXP_MAP_LIST* l = nullptr;
    ExpMaps_New(&l);
    *holder = l;
    return l ? 0 : Leave(U(), kSrcNew);
}
// The pointer is written back because ExpMaps_Free keeps it if an error stops the work; the
// project then still owns the list.
void MgrFree(PROJECT*, void** holder, int) {
    auto* l = static_cast<EXP_MAP_LIST*>(*holder);
    ExpMaps_Free(&l);
    *holder = l;
}
int MgrCopy(PROJECT*, const void* mgr, void** out, void* const*) {
    EXP_MAP_LIST* l = nullptr;
    ExpMaps_Copy(static_cast<const EXP_MAP_LIST*>(mgr), &l);
    *out = l;
    return l ? 0 : Leave(U(), kSrcListCopy);
}
int MgrRenumber(void* mgr, uint32_t kind, int from, int to, int* changed) {
    return ExpMaps_Renumber(static_cast<EXP_MAP_LIST*>(mgr), kind, from, to, changed);
}
int MgrChanged(void* mgr, uint32_t kind, int n) {
    return ExpMaps_MarkAffected(static_cast<EXP_MAP_LIST*>(mgr), kind, n);
}

} // namespace

// The project reaches the export maps through this table. Entries are matched to the members of
// PROJ_MGR_OPS by position, so their order must follow that type.
const PROJ_MGR_OPS ExpMaps_MgrOps = {MgrCreate,   nullptr,    MgrFree,      MgrCopy,
                                     MgrRenumber, MgrChanged, Proj_NotInUse};
