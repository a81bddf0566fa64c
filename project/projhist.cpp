/*
 * Keeps two records of the project: the history, with its lists of imports, data exports and
 * publications, and the access record, with passwords and locks for three levels. The public list
 * functions pass a HIST_LIST to shared helpers, which reach the right count and array through
 * LIST_REF. A caller initialises an entry, fills it and adds it, and the list then owns its text
 * blocks. In the access record a matching password opens a level, and an open level is what allows
 * its lock to be released. Changes are announced through Proj_NotifyItemChanged, and errors go to
 * the utility object's error stack.
 */
#include "project/projhist.h"

#include <cstring>
#include <initializer_list>
#include <string>

#include "appstate/appglob.h"
#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "platform/base/cp1252.h"
#include "project/doclist.h"
#include "project/docview.h"
#include "project/projchange.h"
#include "project/projutil.h"

using namespace projutil;

namespace {

// The values index kListSrc, so the order here and the rows there must agree.
enum HIST_LIST { HL_IMPORT, HL_DATA_EXP, HL_PUBLISH };

// The three lists through one view; the array pointers sit in a packed record,
// so they are read and stored by value.
struct LIST_REF {
    PROJ_HISTORY* h;
    HIST_LIST which;
    // Returns a reference, so callers raise, lower or clear the stored count through it. The array
    // pointer needs setEntries instead.
    int32_t& count() const {
        return which == HL_IMPORT     ? h->importCount
               : which == HL_DATA_EXP ? h->dataExpCount
                                      : h->publishCount;
    }
    PROJ_HIST_ENTRY* entries() const {
        return which == HL_IMPORT ? h->imports : which == HL_DATA_EXP ? h->dataExps : h->publishes;
    }
    void setEntries(PROJ_HIST_ENTRY* e) const {
        if (which == HL_IMPORT)
            h->imports = e;
        else if (which == HL_DATA_EXP)
            h->dataExps = e;
        else
            h->publishes = e;
    }
};

LIST_REF ListOf(PROJ_HISTORY* h, HIST_LIST which) {
    return {h, which};
}

// Source codes per list: step, add, remove.
struct LIST_SRC {
    uint16_t next, add, remove;
};
constexpr LIST_SRC kListSrc[] = {
    {0x311E, 0x311F, 0x3237}, {0x3125, 0x3126, 0x3238}, {0x312C, 0x312D, 0x3239}};

void FreeEntryBlocks(MORVELL_UTIL* u, PROJ_HIST_ENTRY* e) {
    e->text = FreeBlk(u, e->text);
    e->log = FreeBlk(u, e->log);
}

// Frees the blocks of the entries before the array, since the pointers to them lie in the array.
// The list ends empty and can be added to again.
void FreeList(MORVELL_UTIL* u, LIST_REF l) {
    PROJ_HIST_ENTRY* a = l.entries();
    for (int i = 0; i < l.count() && a != nullptr; ++i)
        FreeEntryBlocks(u, &a[i]);
    l.setEntries(FreeBlk(u, a));
    l.count() = 0;
}

// Clears the entry without freeing anything, so it must not own a text or log block when it is
// passed in.
int InitEntry(MORVELL_UTIL* u, PROJ_HIST_ENTRY* e, uint16_t src, uint32_t flags) {
    if (e == nullptr) return Fail(u, src, 0xD001);
    if (Refuse(u, src)) return TopErr(u);
    std::memset(e, 0, sizeof(*e));
    e->util = u;
    e->flags = flags;
    return 0;
}

// Steps through a list with *pos as a zero-based cursor that the caller starts at 0. With two
// entries the calls give entry 0, entry 1, then 0 as the result. An error also returns 0, so only
// a pending error tells it from the end. The pointer handed out leads into the list's own array
// and may be stale after an add, which can move the array, or a removal.
int NextEntry(PROJ_HISTORY* h, HIST_LIST which, int* pos, PROJ_HIST_ENTRY** out) {
    uint16_t src = kListSrc[which].next;
    if (h == nullptr) return Fail(nullptr, src, 0xD003), 0;
    if (Refuse(h->util, src)) return 0;
    if (pos == nullptr || out == nullptr) return Fail(h->util, src, 0xD002), 0;
    LIST_REF l = ListOf(h, which);
    if (l.count() > 0 && l.entries() == nullptr) return Fail(h->util, src, 0xD011), 0;
    if (*pos < 0 || *pos >= l.count()) return 0;
    *out = &l.entries()[(*pos)++];
    return 1;
}

int AddEntry(PROJ_HISTORY* h, HIST_LIST which, PROJ_HIST_ENTRY* e) {
    uint16_t src = kListSrc[which].add;
    if (h == nullptr) return Fail(nullptr, src, 0xD003);
    MORVELL_UTIL* u = h->util;
    if (Refuse(u, src)) return TopErr(u);
    if (e == nullptr) return Fail(u, src, 0xD001);
    LIST_REF l = ListOf(h, which);
    // The capacity is not stored but worked out from the size of the block. A full array of 12
    // entries grows to 22; a list made by CopyList has no spare room, so its first add grows it.
    long room = Size(u, l.entries()) / long(sizeof(PROJ_HIST_ENTRY));
    if (l.count() >= room) {
        PROJ_HIST_ENTRY* grown =
            ReSizeBlk(u, l.entries(), long(l.count() + 10) * long(sizeof(PROJ_HIST_ENTRY)));
        // The list and the caller's entry are still unchanged here, so after a failed growth the
        // caller keeps its blocks.
        if (Pending(u) || grown == nullptr) return Leave(u, src);
        l.setEntries(grown);
    }
    PROJ_HIST_ENTRY& slot = l.entries()[l.count()++];
    slot = *e;
    slot.util = u;
    // The list now owns the blocks; the caller keeps only the kind bits.
    uint32_t flags = e->flags;
    std::memset(e, 0, sizeof(*e));
    e->util = u;
    e->flags = flags;
    Proj_NotifyItemChanged(KIND_HISTORY, 0);
    return Leave(u, src);
}

// Adding appends, so the oldest entries are the first n of the array. n must lie between 1 and the
// count; an empty list therefore always gives an error.
int RemoveOldest(PROJ_HISTORY* h, HIST_LIST which, int n) {
    uint16_t src = kListSrc[which].remove;
    if (h == nullptr) return Fail(nullptr, src, 0xD003);
    MORVELL_UTIL* u = h->util;
    if (Refuse(u, src)) return TopErr(u);
    LIST_REF l = ListOf(h, which);
    if (n < 1 || n > l.count()) return Fail(u, src, 0xD005);
    if (l.entries() == nullptr) return Fail(u, src, 0xD011);
    if (n == l.count()) {
        FreeList(u, l);
    } else {
        PROJ_HIST_ENTRY* a = l.entries();
        for (int i = 0; i < n; ++i)
            FreeEntryBlocks(u, &a[i]);
        int rest = l.count() - n;
        // With 5 entries and n = 2, entries 2 to 4 move to 0 to 2 and places 3 and 4 are cleared.
        // Without the clearing, moved entries would leave second pointers to the same blocks
        // behind. The array keeps its size, so later adds use the freed room.
        std::memmove(a, a + n, size_t(rest) * sizeof(PROJ_HIST_ENTRY));
        std::memset(a + rest, 0, size_t(n) * sizeof(PROJ_HIST_ENTRY));
        l.count() = rest;
    }
    Proj_NotifyItemChanged(KIND_HISTORY, 0);
    return Leave(u, src);
}

// Copies one list into the copy's list: an array of exactly count entries, each
// with its own blocks.
int CopyList(MORVELL_UTIL* u, const PROJ_HIST_ENTRY* from, int32_t count, LIST_REF to) {
    if (count <= 0 || from == nullptr) return 0;
    PROJ_HIST_ENTRY* a = AllocBlk<PROJ_HIST_ENTRY>(u, long(count) * long(sizeof(PROJ_HIST_ENTRY)));
    if (a == nullptr) return Pending(u) ? TopErr(u) : 0;
    to.setEntries(a);
    for (int32_t i = 0; i < count; ++i) {
        // This also copies the source's block pointers, which the two DupStr lines replace at
        // once. An entry is counted only after that, so freeing a half-made copy never frees a
        // block of the source.
        a[i] = from[i];
        a[i].util = u;
        a[i].text = DupStr(u, from[i].text);
        a[i].log = DupStr(u, from[i].log);
        to.count() = i + 1;
        if (Pending(u)) return TopErr(u);
    }
    return 0;
}

// Serves the lock bits as well as the open bits; Proj_SetLock passes it a lock.
void SetOpen(PROJ_ACCESS* a, uint16_t bits, bool on) {
    if (on)
        a->flags |= bits;
    else
        a->flags &= uint16_t(~bits);
}

// The stored password of a level: byte level - 1 of each word shifted right by
// 3, at most 16 characters, ending at the first 0.
void StoredPassword(const PROJ_ACCESS* a, int level, char out[17]) {
    // Level 1 uses bits 3 to 10 of each word, level 2 bits 11 to 18 and level 3 bits 19 to 26. A
    // password of 16 characters has no 0 in the words, so the loop limit ends it and the
    // terminator goes into out[16].
    int i = 0;
    for (; i < 16; ++i) {
        char c = char((a->pwd[i] >> 3) >> (8 * (level - 1)));
        if (c == 0) break;
        out[i] = c;
    }
    out[i] = 0;
}

// Lock Changes follows into the documents: questionnaires show the preview while
// any lock is set, else tile editing; with the report lock the reports likewise.
bool SwitchViewModes(PROJ_ACCESS* a, int kind) {
    // The documents are those of the current project, whichever access record is passed. Without a
    // document list there is nothing to switch, and that counts as success.
    auto* list = static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
    if (list == nullptr) return true;
    int qMode = (a->flags & ACC_LOCKS) ? 0 : 2;
    int rMode = (a->flags & ACC_LOCK_RPT) ? 0 : 2;
    for (int n = 1; DOCUMENT* d = Proj_GetDoc(list, n); ++n) {
        int want = -1;
        if (Doc_Kind(d) == DOC_QSTNR) want = qMode;
        if (Doc_Kind(d) == DOC_RPT && kind == 3) want = rMode;
        // Documents of other kinds and those already in the wanted mode are skipped, so the
        // command runs only where something changes.
        if (want < 0 || d->viewMode == want) continue;
        if (Doc_SetViewModeCmd(d, want) != 0) return false;
    }
    return true;
}

// Manager operations of the two slots.
int HistCreate(PROJECT* p, void** holder) {
    return Proj_NewHistory(p->util, reinterpret_cast<PROJ_HISTORY**>(holder));
}
void HistFree(PROJECT*, void** holder, int) {
    Proj_FreeHistory(reinterpret_cast<PROJ_HISTORY**>(holder));
}
int HistCopy(PROJECT*, const void* mgr, void** out, void* const*) {
    return Proj_CopyHistory(static_cast<const PROJ_HISTORY*>(mgr),
                            reinterpret_cast<PROJ_HISTORY**>(out));
}
int AccCreate(PROJECT* p, void** holder) {
    return Proj_NewAccess(p->util, reinterpret_cast<PROJ_ACCESS**>(holder));
}
void AccFree(PROJECT*, void** holder, int) {
    Proj_FreeAccess(reinterpret_cast<PROJ_ACCESS**>(holder));
}
int AccCopy(PROJECT*, const void* mgr, void** out, void* const*) {
    return Proj_CopyAccess(static_cast<const PROJ_ACCESS*>(mgr),
                           reinterpret_cast<PROJ_ACCESS**>(out));
}
} // namespace

// The initialisers are positional, so each function must stay at its place in PROJ_MGR_OPS. The
// adapters above only cast the untyped holder to the record's type.
const PROJ_MGR_OPS Proj_HistoryOps = {
    HistCreate, nullptr, HistFree, HistCopy, Proj_NoRenumber, Proj_NoItemChanged, Proj_NotInUse};
const PROJ_MGR_OPS Proj_AccessOps = {
    AccCreate, nullptr, AccFree, AccCopy, Proj_NoRenumber, Proj_NoItemChanged, Proj_NotInUse};

int Proj_NewHistory(MORVELL_UTIL* u, PROJ_HISTORY** out) {
    if (Refuse(u, 0x3115)) return TopErr(u);
    if (out == nullptr) return Fail(u, 0x3115, 0xD002);
    *out = AllocBlk<PROJ_HISTORY>(u, sizeof(PROJ_HISTORY));
    // A null block with an error pending passes that error on; without one, 0xD012 is reported, so
    // a failure never goes unreported.
    if (*out == nullptr) return Pending(u) ? Leave(u, 0x3115) : Fail(u, 0x3115, 0xD012);
    (*out)->util = u;
    return 0;
}

void Proj_FreeHistory(PROJ_HISTORY** holder) {
    if (holder == nullptr || *holder == nullptr) return;
    PROJ_HISTORY* h = *holder;
    // Read before the record is freed, because the last FreeBlk still needs it.
    MORVELL_UTIL* u = h->util;
    h->createdAs = FreeBlk(u, h->createdAs);
    for (HIST_LIST l : {HL_IMPORT, HL_DATA_EXP, HL_PUBLISH})
        FreeList(u, ListOf(h, l));
    *holder = FreeBlk(u, h);
}

// Makes a deep copy: the times by value, the strings and lists with blocks of their own. After an
// error the remaining lists are skipped and the partial copy stays in *out, where its counts cover
// just the entries already duplicated.
int Proj_CopyHistory(const PROJ_HISTORY* h, PROJ_HISTORY** out) {
    // Without a record there is no utility object to take from it, so the project's is used to
    // report the error.
    if (h == nullptr) return Fail(Proj_Get()->util, 0x3247, 0xD003);
    MORVELL_UTIL* u = h->util;
    if (Refuse(u, 0x3247)) return TopErr(u);
    if (out == nullptr) return Fail(u, 0x3247, 0xD002);
    if (Proj_NewHistory(u, out) != 0) return Leave(u, 0x3247);
    PROJ_HISTORY* c = *out;
    c->created = h->created;
    c->changedSaved = h->changedSaved;
    c->saved = h->saved;
    c->createdAs = DupStr(u, h->createdAs);
    if (!Pending(u)) CopyList(u, h->imports, h->importCount, ListOf(c, HL_IMPORT));
    if (!Pending(u)) CopyList(u, h->dataExps, h->dataExpCount, ListOf(c, HL_DATA_EXP));
    if (!Pending(u)) CopyList(u, h->publishes, h->publishCount, ListOf(c, HL_PUBLISH));
    return Leave(u, 0x3247);
}

// Only the low five bits of kind are kept, so 33 would be stored as 1.
int Proj_InitImportHist(MORVELL_UTIL* u, PROJ_HIST_ENTRY* e, int kind, int tab) {
    return InitEntry(u, e, 0x311A,
                     (uint32_t(kind & 0x1F) << HIST_IMP_KIND_SHIFT) | (tab ? HIST_IMP_TAB : 0));
}

// Packs kind into bits 0 to 2, tab into bit 3 and old into bit 4: kind 3 with tab and without old
// gives 0x0B.
int Proj_InitDataExpHist(MORVELL_UTIL* u, PROJ_HIST_ENTRY* e, int kind, int tab, int old) {
    return InitEntry(u, e, 0x3121, uint32_t(kind & 7) | (tab ? 0x8 : 0) | (old ? 0x10 : 0));
}

int Proj_InitExportHist(MORVELL_UTIL* u, PROJ_HIST_ENTRY* e, int target) {
    return InitEntry(u, e, 0x3128, uint32_t(target & 0xF));
}

int Proj_NextHistEntry(PROJ_HISTORY* h, int* pos, PROJ_HIST_ENTRY** out) {
    return NextEntry(h, HL_IMPORT, pos, out);
}
int Proj_NextDataExpHist(PROJ_HISTORY* h, int* pos, PROJ_HIST_ENTRY** out) {
    return NextEntry(h, HL_DATA_EXP, pos, out);
}
int Proj_NextPublishHist(PROJ_HISTORY* h, int* pos, PROJ_HIST_ENTRY** out) {
    return NextEntry(h, HL_PUBLISH, pos, out);
}

int Proj_AddImportHist(PROJ_HISTORY* h, PROJ_HIST_ENTRY* e) {
    return AddEntry(h, HL_IMPORT, e);
}
int Proj_AddDataExpHist(PROJ_HISTORY* h, PROJ_HIST_ENTRY* e) {
    return AddEntry(h, HL_DATA_EXP, e);
}
int Proj_AddExportHist(PROJ_HISTORY* h, PROJ_HIST_ENTRY* e) {
    return AddEntry(h, HL_PUBLISH, e);
}

// Takes back the import added last, the opposite end from Proj_RemoveImportHist. The array keeps
// its size, so the next add reuses the place without growing.
int Proj_DropLastImportHist(PROJ_HISTORY* h) {
    if (h == nullptr) return Fail(nullptr, 0x3120, 0xD003);
    MORVELL_UTIL* u = h->util;
    if (Refuse(u, 0x3120)) return TopErr(u);
    if (h->importCount <= 0 || h->imports == nullptr) return Fail(u, 0x3120, 0xD011);
    PROJ_HIST_ENTRY& last = h->imports[h->importCount - 1];
    FreeEntryBlocks(u, &last);
    std::memset(&last, 0, sizeof(last));
    h->importCount--;
    Proj_NotifyItemChanged(KIND_HISTORY, 0);
    return Leave(u, 0x3120);
}

int Proj_RemoveImportHist(PROJ_HISTORY* h, int n) {
    return RemoveOldest(h, HL_IMPORT, n);
}
int Proj_RemoveDataExpHist(PROJ_HISTORY* h, int n) {
    return RemoveOldest(h, HL_DATA_EXP, n);
}
int Proj_RemovePublishHist(PROJ_HISTORY* h, int n) {
    return RemoveOldest(h, HL_PUBLISH, n);
}

// Marks in a bitmap the imports whose text contains the file name of path, ignoring case. It is a
// substring test, so "data.csv" also finds an entry with "olddata.csv". When *bits is null, the
// bitmap is allocated at the first match and stays null if there is none. A bitmap passed in must
// have a bit for every import; new bits are added to those already set.
bool Proj_FindImportHistByFile(PROJ_HISTORY* h, const char* path, uint8_t** bits, char* name) {
    if (h == nullptr) return Fail(nullptr, 0x323A, 0xD003), false;
    MORVELL_UTIL* u = h->util;
    if (Refuse(u, 0x323A)) return false;
    if (name == nullptr) return Fail(u, 0x323A, 0xD001), false;
    if (bits == nullptr) return Fail(u, 0x323A, 0xD002), false;
    if (h->importCount > 0 && h->imports == nullptr) return Fail(u, 0x323A, 0xD011), false;
    // The name and extension: what follows the last separator of either kind.
    const char* base = path != nullptr ? path : "";
    for (const char* c = base; *c != 0; ++c)
        if (*c == '/' || *c == '\\') base = c + 1;
    // strncpy writes no NUL when the name has 260 or more characters, so the next line sets one.
    // The caller's buffer must therefore hold 261 bytes.
    std::strncpy(name, base, 260);
    name[260] = 0;
    std::string upName(name);
    for (char& c : upName)
        c = char(pbase::Cp1252Upper(uint8_t(c)));
    // An empty name, from a null path or one ending in a separator, would be found in every text,
    // so it is answered as no match.
    if (upName.empty()) return false;
    bool any = false;
    for (int32_t i = 0; i < h->importCount; ++i) {
        const char* text = h->imports[i].text;
        if (text == nullptr) continue;
        std::string upText(text);
        for (char& c : upText)
            c = char(pbase::Cp1252Upper(uint8_t(c)));
        if (upText.find(upName) == std::string::npos) continue;
        // One bit per import, rounded up to whole bytes: 10 imports take 2 bytes, and import 9 is
        // bit 1 of byte 1.
        if (*bits == nullptr) {
            *bits = AllocBlk<uint8_t>(u, (h->importCount + 7) / 8);
            if (*bits == nullptr) return Leave(u, 0x323A), false;
        }
        (*bits)[i / 8] |= uint8_t(1u << (i % 8));
        any = true;
    }
    return any;
}

// The stored layouts, one description each for the reader, the writer and
// the layout listing. The pointer places are zero and a reader leaves the
// record's own; the times stand at 4-byte places.
template <class IO> void Fields(IO& io, PROJ_HISTORY& h) {
    io.Zero("util", 4);
    ZQ_PACKED(io, "created", h.created);
    io.Zero("createdAs", 4);
    ZQ_PACKED(io, "changedSaved", h.changedSaved);
    ZQ_PACKED(io, "saved", h.saved);
    io.I32("importCount", h.importCount);
    io.Zero("imports", 4);
    io.I32("dataExpCount", h.dataExpCount);
    io.Zero("dataExps", 4);
    io.I32("publishCount", h.publishCount);
    io.Zero("publishes", 4);
}

template <class IO> void Fields(IO& io, PROJ_HIST_ENTRY& e) {
    io.Zero("util", 4);
    io.U32("flags", e.flags);
    ZQ_PACKED(io, "opTime", e.opTime);
    ZQ_PACKED(io, "secondTime", e.secondTime);
    io.Zero("text", 4);
    io.Zero("log", 4); // not in the older, shorter publishing entry
}

// The session's open bit is never stored.
template <class IO> void Fields(IO& io, PROJ_ACCESS& a) {
    io.Zero("util", 4);
    io.RunTimeBits("flags", a.flags, uint16_t(1));
    io.U16("spare", a.spare);
    io.Array("pwd", a.pwd);
}

void Proj_EncodeHistRcd(const PROJ_HISTORY* h, uint8_t out[kProjHistRcdSize]) {
    pbase::WriteFields(out, kProjHistRcdSize, *h);
}

void Proj_DecodeHistRcd(const uint8_t in[kProjHistRcdSize], PROJ_HISTORY* h) {
    pbase::ReadFields(in, kProjHistRcdSize, *h);
}

void Proj_EncodeHistEntry(const PROJ_HIST_ENTRY* e, uint8_t out[kProjHistEntrySize]) {
    pbase::WriteFields(out, kProjHistEntrySize, *e);
}

// A stored entry may be shorter than the full size, so it is read as a prefix of len bytes. The
// pointers in e are not replaced, so e must be initialised beforehand.
void Proj_DecodeHistEntry(const uint8_t* in, int len, PROJ_HIST_ENTRY* e) {
    pbase::ReadFieldsPrefix(in, size_t(len), *e);
}

// A new record has no passwords, so it starts with ACC_OPEN_ALL and its locks can be changed at
// once.
int Proj_NewAccess(MORVELL_UTIL* u, PROJ_ACCESS** out) {
    if (Refuse(u, 0x312E)) return TopErr(u);
    if (out == nullptr) return Fail(u, 0x312E, 0xD002);
    *out = AllocBlk<PROJ_ACCESS>(u, sizeof(PROJ_ACCESS));
    if (*out == nullptr) return Pending(u) ? Leave(u, 0x312E) : Fail(u, 0x312E, 0xD012);
    (*out)->util = u;
    (*out)->flags = ACC_OPEN_ALL;
    return 0;
}

void Proj_FreeAccess(PROJ_ACCESS** holder) {
    if (holder == nullptr || *holder == nullptr) return;
    MORVELL_UTIL* u = (*holder)->util;
    *holder = FreeBlk(u, *holder);
}

// The record owns no blocks, so a plain assignment is a full copy; the levels open in the source
// are open in the copy too.
int Proj_CopyAccess(const PROJ_ACCESS* a, PROJ_ACCESS** out) {
    if (a == nullptr) return Fail(Proj_Get()->util, 0x3245, 0xD003);
    MORVELL_UTIL* u = a->util;
    if (Refuse(u, 0x3245)) return TopErr(u);
    if (Proj_NewAccess(u, out) != 0) return Leave(u, 0x3245);
    **out = *a;
    return 0;
}

bool Proj_HasPassword(const PROJ_ACCESS* a, int level) {
    if (a == nullptr || level < 1 || level > 3) return false;
    // Looking at the first character is enough, because an empty password is stored as a 0 in the
    // first word.
    return ((a->pwd[0] >> 3) >> (8 * (level - 1)) & 0xFF) != 0;
}

bool Proj_HasAccess(const PROJ_ACCESS* a, int level) {
    if (a == nullptr || level < 1 || level > 3) return false;
    // Levels 1 to 3 have bits 4 to 6 (0x10, 0x20, 0x40). The locks of the same numbers have bits 1
    // to 3.
    return (a->flags & (1u << (3 + level))) != 0;
}

bool Proj_GetLock(const PROJ_ACCESS* a, int kind) {
    // A missing record or an unknown kind counts as locked, just as Proj_HasAccess answers no
    // access for it.
    if (a == nullptr || kind < 1 || kind > 3) return true;
    return (a->flags & (1u << kind)) != 0;
}

bool Proj_IsChangeLocked(const PROJ_ACCESS* a, int kind) {
    if (a == nullptr || kind < 1 || kind > 3) return true;
    // Kind 1 is blocked by the whole ACC_LOCKS mask, kinds 2 and 3 by their own bit alone. Open
    // answer entry blocks changes of each kind even with no lock set.
    uint16_t locks = kind == 1 ? ACC_LOCKS : uint16_t(1u << kind);
    if (a->flags & locks) return true;
    return App_IsAnsEntryOpen();
}

bool Proj_SetLock(PROJ_ACCESS* a, int kind, int on) {
    if (a == nullptr) return Fail(Proj_Get()->util, 0x3130, 0xD003), false;
    MORVELL_UTIL* u = a->util;
    if (Refuse(u, 0x3130)) return false;
    if (kind < 1 || kind > 3) return Fail(u, 0x3130, 0xD005), false;
    // Setting a lock needs no password; releasing one needs the level of the same number to be
    // open. The refusal reports no error, so the caller sees only false.
    if (!on && !Proj_HasAccess(a, kind)) return false;
    // The bit must change first, since SwitchViewModes works out the wanted modes from the flags.
    SetOpen(a, uint16_t(1u << kind), on != 0);
    if (!SwitchViewModes(a, kind)) return false;
    Proj_NotifyItemChanged(KIND_ACCESS, 0);
    return Leave(u, 0x3130) == 0;
}

// Stores a password for one level, or removes it when text is null or empty. Too long a text or
// one with a blank is an error and changes nothing. The lower limit of 6 characters is not tested
// here but in Proj_NewPasswordProblem. The locks stay as they are.
int Proj_SetPassword(PROJ_ACCESS* a, int level, const char* text, int fit) {
    if (a == nullptr) return Fail(Proj_Get()->util, 0x3132, 0xD003);
    MORVELL_UTIL* u = a->util;
    if (Refuse(u, 0x3132)) return TopErr(u);
    size_t len = text != nullptr ? std::strlen(text) : 0;
    if (level < 1 || level > 3 || len > 16 || (len > 0 && std::strchr(text, ' ') != nullptr))
        return Fail(u, 0x3132, 0xD005);
    // Character i goes into byte level - 1 of word i shifted right by 3; a
    // 16-character password has no terminating 0.
    int shift = 8 * (level - 1);
    for (size_t i = 0; i < 16; ++i) {
        uint32_t c = i < len ? uint8_t(text[i]) : 0;
        uint32_t w = a->pwd[i] >> 3;
        // Replaces this level's byte and keeps the bytes of the other two. An 'A' (0x41) as first
        // character of level 2 gives 0x4100 in the shifted word and 0x20800 in the stored one.
        w = (w & ~(0xFFu << shift)) | (c << shift);
        a->pwd[i] = w << 3;
        if (c == 0) break;
    }
    // A level without a password has to be open, since there would be nothing to enter; otherwise
    // fit decides. Level 1 sets or clears all three levels together, levels 2 and 3 only their
    // own, and there a new password with fit closes level 1.
    bool open = fit || len == 0;
    if (level == 1) {
        SetOpen(a, ACC_OPEN_ALL, open);
    } else {
        SetOpen(a, level == 2 ? ACC_OPEN_2 : ACC_OPEN_3, open);
        if (fit && len > 0) SetOpen(a, ACC_OPEN_1, false);
    }
    Proj_NotifyItemChanged(KIND_ACCESS, 0);
    return Leave(u, 0x3132);
}

// Compares the typed text exactly, case included, and opens the level on a match: level 1 opens
// all three, levels 2 and 3 only themselves. The lock stays set; releasing it is a separate
// Proj_SetLock call. A wrong password returns false without reporting an error.
bool Proj_CheckPassword(PROJ_ACCESS* a, int level, const char* text) {
    if (a == nullptr) return Fail(Proj_Get()->util, 0x3133, 0xD003), false;
    MORVELL_UTIL* u = a->util;
    if (Refuse(u, 0x3133)) return false;
    if (level < 1 || level > 3) return Fail(u, 0x3133, 0xD005), false;
    char stored[17];
    StoredPassword(a, level, stored);
    const char* typed = text != nullptr ? text : "";
    // With no password stored, empty input is accepted and the flags are left alone. Other input
    // falls through to the comparison and fails.
    if (stored[0] == 0 && typed[0] == 0) return true;
    if (std::strcmp(stored, typed) != 0) return false;
    static const uint16_t kOpens[] = {ACC_OPEN_ALL, ACC_OPEN_2, ACC_OPEN_3};
    a->flags |= kOpens[level - 1];
    Proj_NotifyItemChanged(KIND_ACCESS, 0);
    return Leave(u, 0x3133) == 0;
}

// Returns the text to show, or null when the input is acceptable. The tests run in order, so "a b"
// gets the length message and not the one on blanks. An empty password passes the length test,
// which allows a password to be removed, but the confirmation must then be empty too.
const char* Proj_NewPasswordProblem(const char* text, const char* confirm) {
    const char* t = text != nullptr ? text : "";
    size_t len = std::strlen(t);
    if ((len >= 1 && len <= 5) || len > 16)
        return "Password must be between 6 and 16 characters long";
    if (std::strchr(t, ' ') != nullptr) return "Password cannot have any blanks in it.";
    if (std::strcmp(t, confirm != nullptr ? confirm : "") != 0)
        return "The password and repeated confirmation are not the same.";
    return nullptr;
}

void Proj_EncodeAccess(const PROJ_ACCESS* a, uint8_t out[kProjAccessRcdSize]) {
    pbase::WriteFields(out, kProjAccessRcdSize, *a);
}

// The record must already have its utility object, because the stored form carries none and
// Proj_SetLock uses it.
void Proj_DecodeAccess(PROJ_ACCESS* a, const uint8_t in[kProjAccessRcdSize]) {
    pbase::ReadFields(in, kProjAccessRcdSize, *a);
    // The session starts with no level open; a level with a password locks its
    // kind until the user unlocks it.
    a->flags &= uint16_t(~ACC_OPEN_ALL);
    // Setting a lock works although every level is closed at this point. With a password on level
    // 2 alone, lock bit 2 is set, levels 1 and 3 open and level 2 stays closed. A lock stored for
    // a level without a password is kept as read.
    for (int k = 1; k <= 3; ++k) {
        if (Proj_HasPassword(a, k))
            Proj_SetLock(a, k, 1);
        else
            a->flags |= uint16_t(1u << (3 + k));
    }
}

std::string Proj_HistLayouts() {
    return pbase::LayoutText<PROJ_HISTORY>("PROJ_HISTORY", kProjHistRcdSize) +
           pbase::LayoutText<PROJ_HIST_ENTRY>("PROJ_HIST_ENTRY", kProjHistEntrySize) +
           pbase::LayoutText<PROJ_ACCESS>("PROJ_ACCESS", kProjAccessRcdSize);
}
