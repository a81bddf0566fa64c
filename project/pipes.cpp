/*
 * Creates, frees, copies, writes and reads data pipes and online reports together with the heap
 * blocks they own. One field description per record type serves both encoding and decoding, so
 * stored bytes and memory structs may differ in size. A write sends the fixed record, its strings,
 * the item array as one block and then one text block per item; the matching read must take the
 * blocks in that same order. The first error stops a sequence, and a read that fails after the
 * record leaves a partly filled object with the caller. Heap blocks come from the shared utility
 * object.
 */
#include "project/pipes.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "project/docsettings.h"
#include "project/projutil.h"
#include "project/sites.h"
#include "tiles/textblock.h"

using namespace projutil;

namespace {

// Source codes handed to Refuse, Fail and Leave to name the reporting operation. The readers have
// none of their own: they report a failed record allocation under the code for creating that
// record.
enum : uint16_t {
    kSrcPipeInit = 0x3461,
    kSrcPipeFree = 0x3462,
    kSrcPipeDetach = 0x3463,
    kSrcRptNew = 0x3464,
    kSrcRptDefaults = 0x3465,
    kSrcRptFree = 0x3466,
    kSrcRptEntries = 0x3467,
    kSrcRptDetach = 0x3468,
    kSrcPipeCopy = 0x3469,
    kSrcRptCopy = 0x346A,
};

// Reads the next block unless an earlier step already failed. With *rc set it reads nothing and
// returns null, so callers can chain reads without checks and the remaining pointers come out
// null.
void* ReadTo(TILE_RCDIO& io, uint32_t* cs, int* rc) {
    void* h = nullptr;
    if (!*rc) *rc = io.ReadBlock(&h, cs);
    return h;
}

// Writes n entries of a stride-byte raw form as one block.
template <class T, class Enc>
int WriteEntries(TILE_RCDIO& io, const T* items, int n, size_t stride, Enc enc, uint32_t* cs) {
    // An empty array still takes up one null block. Without it the reader, which expects a block
    // here, would take the next text for the array.
    if (n <= 0 || !items) return io.WriteBlock(nullptr, cs);
    // stride is the stored entry size, not sizeof(T), because the memory form holds real pointers
    // and can be wider.
    std::vector<uint8_t> b(stride * size_t(n));
    for (int i = 0; i < n; i++)
        enc(items[i], b.data() + stride * size_t(i));
    return DocSet_WriteRecord(io, b.data(), int(b.size()), cs);
}

} // namespace

// ---- Data pipes ----

// The stored layouts, one description each for the reader, the writer and
// the layout listing. The pointer places are zero and a reader leaves the
// record's own (its record starts cleared).
// The file holds a pipe's flag bits 16-31 and an item's bits 4-31 as the
// writer had them; a reader clears them.
template <class IO> void Fields(IO& io, PIPE_ITEM& it) {
    io.UnkeptBits("flags", it.flags, ~uint32_t(0xF));
    io.I16("question", it.question);
    io.Array("sub", it.sub);
    io.I16("value", it.value);
    io.Zero("text", 4);
}

// The order of these calls is the layout, so inserting or resizing a field shifts all that follow.
// Two-byte fields run from page at offset 20 to spare30 at 30, items sits at 32 and name at 36;
// the last two name bytes end the record at 64.
template <class IO> void Fields(IO& io, DATA_PIPE& p) {
    io.Zero("util", 4);
    io.UnkeptBits("flags", p.flags, ~uint32_t(0xFFFF));
    io.Zero("fileName", 4);
    io.Zero("connection", 4);
    io.Zero("table", 4);
    io.I16("page", p.page);
    io.I16("delimiter", p.delimiter);
    io.I16("keyQuestion", p.keyQuestion);
    io.I16("keyPart", p.keyPart);
    io.I16("itemCount", p.itemCount);
    io.U16("spare30", p.spare30);
    io.Zero("items", 4);
    // The name holds at most 25 characters; bytes 26 and 27 are kept.
    io.Text("name", p.name, 26);
    io.Bytes("name26", reinterpret_cast<uint8_t*>(p.name + 26), 2);
}

// The file holds flag bits 20-31 as the writer had them; a reader clears
// them.
template <class IO> void Fields(IO& io, WEB_RPT& r) {
    io.Zero("util", 4);
    io.UnkeptBits("flags", r.flags, ~uint32_t(0xFFFFF));
    io.Zero("name", 4);
    io.I16("kind", r.kind);
    io.U16("spare14", r.spare14);
    io.U32("spare16", r.spare16);
    io.Zero("heading", 4);
    io.I32("count", r.count);
    io.Zero("entries", 4);
    io.U32("value32", r.value32);
    io.U32("value36", r.value36);
    io.I16("value40", r.value40);
    io.I16("value42", r.value42);
    io.U32("spare44", r.spare44);
}

// Offsets run flags 0, value4 4, value8 8, caption 12, item 16 and spare18 18, so an entry takes
// 20 bytes. The caption itself travels later as its own block.
template <class IO> void Fields(IO& io, WEB_RPT_ENTRY& e) {
    io.U32("flags", e.flags);
    io.U32("value4", e.value4);
    io.U32("value8", e.value8);
    io.Zero("caption", 4);
    io.U16("item", e.item);
    io.U16("spare18", e.spare18);
}

void Pipe_Encode(const DATA_PIPE& p, uint8_t* o) {
    pbase::WriteFields(o, DATA_PIPE_SIZE, p);
}

void Pipe_Decode(const uint8_t* in, DATA_PIPE& p) {
    // Clearing first leaves the owned pointers null, so a pipe whose parts were read only halfway
    // can still be given to Doc_FreePipe.
    std::memset(&p, 0, sizeof p);
    pbase::ReadFields(in, DATA_PIPE_SIZE, p);
    // "Replace only if empty" never holds together with "update all".
    if (p.flags & PIPE_UPDATE_ALL) p.flags &= ~PIPE_REPLACE_IF_EMPTY;
}

// Sets up a pipe in memory the caller supplies. Old contents are overwritten, not freed, so the
// pipe must not own blocks at this point.
int Pipe_Init(DATA_PIPE* p, int kind) {
    MORVELL_UTIL* u = DocSet_Util();
    if (Refuse(u, kSrcPipeInit)) return TopErr(u);
    if (!p) return Fail(u, kSrcPipeInit, 0xD003);
    if (kind < 0 || kind > 4) return Fail(u, kSrcPipeInit, 0xD005);
    std::memset(p, 0, sizeof *p);
    p->util = u;
    // The kind, 0 to 4, fills flag bits 0-2 and bit 6 is set beside it: kind 2 gives 0x42.
    p->flags = uint32_t(kind) | (1u << 6);
    p->page = 1;
    p->delimiter = ',';
    p->keyQuestion = -1;
    p->keyPart = -1;
    std::strcpy(p->name, "Untitled");
    return 0;
}

// Frees what the pipe owns but not the pipe record itself; Pipe_FreeHeld does both.
int Doc_FreePipe(DATA_PIPE* p) {
    MORVELL_UTIL* u = DocSet_Util();
    if (Refuse(u, kSrcPipeFree)) return TopErr(u);
    if (!p) return Fail(u, kSrcPipeFree, 0xD003);
    p->fileName = FreeBlk(u, p->fileName);
    p->connection = FreeBlk(u, p->connection);
    p->table = FreeBlk(u, p->table);
    PIPE_ITEM* items = p->items;
    // The number of texts comes from the size of the block, not from itemCount, so texts beyond
    // the count are freed too. The block is in memory form, hence sizeof and not PIPE_ITEM_SIZE.
    long n = Size(u, items) / long(sizeof(PIPE_ITEM));
    for (long i = 0; i < n; i++)
        items[i].text = FreeBlk(u, items[i].text);
    p->items = FreeBlk(u, items);
    p->itemCount = 0;
    return Leave(u, kSrcPipeFree);
}

bool Pipe_ConnIsProtected(const char* text) {
    return Site_IsProtected(text);
}

// Stores a clear connection text in protected form; 0 when done, 1 on failure. The old text is
// freed first, so clear must not point into the pipe's own connection, and after a failure the
// pipe has no connection.
int Pipe_SetConnection(DATA_PIPE* p, const char* clear) {
    if (!p) return 1;
    MORVELL_UTIL* u = DocSet_Util();
    p->connection = FreeBlk(u, p->connection);
    // Null or empty text just removes the connection and counts as success.
    if (!clear || !*clear) return 0;
    std::string prot;
    if (!Site_ProtectPassword(clear, &prot)) return 1;
    u->ShoStrCpy(&p->connection, prot.c_str());
    return p->connection ? 0 : 1;
}

// Gives the clear connection text. A null pipe or one without a connection yields true with an
// empty string, so false means that opening a stored text failed.
bool Pipe_OpenConnection(const DATA_PIPE* p, std::string* out) {
    out->clear();
    if (!p || !p->connection) return true;
    return Site_OpenPassword(p->connection, out);
}

int Pipe_FreeHeld(DATA_PIPE** holder) {
    if (!holder || !*holder) return 0;
    // The parts go before the record, because the pointers to them live in it.
    int rc = Doc_FreePipe(*holder);
    *holder = FreeBlk(DocSet_Util(), *holder);
    return rc;
}

// Makes a byte copy of a pipe independent of its source. The pointers are dropped, not freed,
// since the source still owns those blocks. itemCount stays, and Pipe_Copy relies on that because
// it does not set it again.
int Pipe_Detach(DATA_PIPE* p) {
    MORVELL_UTIL* u = DocSet_Util();
    if (Refuse(u, kSrcPipeDetach)) return TopErr(u);
    if (!p) return Fail(u, kSrcPipeDetach, 0xD003);
    p->fileName = nullptr;
    p->connection = nullptr;
    p->table = nullptr;
    p->items = nullptr;
    p->flags &= 0xFFFF;
    return 0;
}

int Pipe_Write(const DATA_PIPE* p, TILE_RCDIO& io, uint32_t* cs) {
    // A missing pipe is written as a single null block, which Pipe_Read takes as "no pipe" and
    // answers with 0 and a null holder.
    if (!p) return io.WriteBlock(nullptr, cs);
    uint8_t b[DATA_PIPE_SIZE];
    Pipe_Encode(*p, b);
    int rc = DocSet_WriteRecord(io, b, int(sizeof b), cs);
    if (!rc) rc = TextBlock_Write(io, p->fileName, cs);
    // A connection text that is still clear is written protected.
    char* conn = p->connection;
    std::string prot;
    if (!rc && conn && *conn && !Pipe_ConnIsProtected(conn)) {
        if (!Site_ProtectPassword(conn, &prot)) return 0xD002;
        // conn still points at the pipe's own text here. Setting it to null makes the protected
        // text go into a temporary block, which is freed after writing, and the pipe in memory
        // stays unchanged.
        conn = nullptr;
        DocSet_Util()->ShoStrCpy(&conn, prot.c_str());
        rc = TextBlock_Write(io, conn, cs);
        FreeBlk(DocSet_Util(), conn);
    } else if (!rc) {
        rc = TextBlock_Write(io, conn, cs);
    }
    if (!rc) rc = TextBlock_Write(io, p->table, cs);
    const PIPE_ITEM* items = p->items;
    int n = items ? p->itemCount : 0;
    auto enc = [](const PIPE_ITEM& it, uint8_t* o) { pbase::WriteFields(o, PIPE_ITEM_SIZE, it); };
    if (!rc) rc = WriteEntries(io, items, n, PIPE_ITEM_SIZE, enc, cs);
    // One block per item, in item order, even where the text is null, so the reader can match
    // texts to items by position alone.
    for (int i = 0; i < n && !rc; i++)
        rc = TextBlock_Write(io, items[i].text, cs);
    return rc;
}

// Reads the blocks that follow the record. itemCount must already be decoded, as it decides how
// many items and texts to expect.
int Pipe_ReadParts(DATA_PIPE* p, TILE_RCDIO& io, uint32_t* cs) {
    MORVELL_UTIL* u = DocSet_Util();
    int rc = 0;
    p->fileName = static_cast<char*>(ReadTo(io, cs, &rc));
    p->connection = static_cast<char*>(ReadTo(io, cs, &rc));
    p->table = static_cast<char*>(ReadTo(io, cs, &rc));
    void* raw = ReadTo(io, cs, &rc);
    long size = Size(u, raw);
    // The count comes from the file, so it is checked against the bytes really read before the
    // loop walks them. A block larger than needed is accepted; a short one or a negative count
    // gives 3.
    if (!rc && (p->itemCount < 0 || size < long(p->itemCount) * long(PIPE_ITEM_SIZE))) rc = 3;
    if (!rc && p->itemCount > 0) {
        PIPE_ITEM* items = AllocBlk<PIPE_ITEM>(u, long(sizeof(PIPE_ITEM)) * p->itemCount);
        if (items) {
            for (int i = 0; i < p->itemCount; i++) {
                const uint8_t* e = static_cast<const uint8_t*>(raw) + PIPE_ITEM_SIZE * size_t(i);
                pbase::ReadFields(e, PIPE_ITEM_SIZE, items[i]);
            }
            // The items are attached before their texts are read. If a text fails, the later ones
            // become null and the pipe still owns the array, so Doc_FreePipe can release it.
            p->items = items;
            for (int i = 0; i < p->itemCount; i++)
                items[i].text = static_cast<char*>(ReadTo(io, cs, &rc));
        } else {
            rc = Pending(u) ? TopErr(u) : 0xD002;
        }
    } else if (!rc) {
        p->itemCount = 0;
    }
    FreeBlk(u, raw);
    return rc;
}

int Pipe_Read(DATA_PIPE** holder, TILE_RCDIO& io, uint32_t* cs) {
    MORVELL_UTIL* u = DocSet_Util();
    *holder = nullptr;
    void* block = nullptr;
    if (int rc = io.ReadBlock(&block, cs)) return rc;
    if (!block) return 0;
    // The record block must have exactly the stored size; any other length gives 3 and no pipe.
    int rc = Size(u, block) == long(DATA_PIPE_SIZE) ? 0 : 3;
    DATA_PIPE* p = rc ? nullptr : AllocBlk<DATA_PIPE>(u, long(sizeof(DATA_PIPE)));
    if (p) {
        Pipe_Decode(static_cast<const uint8_t*>(block), *p);
        p->util = u;
    }
    FreeBlk(u, block);
    if (rc) return rc;
    if (!p) return Leave(u, kSrcPipeInit);
    *holder = p;
    // The holder already has the pipe, so when this fails the caller still owns it and has to free
    // it.
    return Pipe_ReadParts(p, io, cs);
}

// ---- Online reports ----

void WebRpt_Encode(const WEB_RPT& r, uint8_t* o) {
    pbase::WriteFields(o, WEB_RPT_SIZE, r);
}

void WebRpt_Decode(const uint8_t* in, WEB_RPT& r) {
    std::memset(&r, 0, sizeof r);
    pbase::ReadFields(in, WEB_RPT_SIZE, r);
}

std::string Pipe_Layouts() {
    return pbase::LayoutText<PIPE_ITEM>("PIPE_ITEM", PIPE_ITEM_SIZE) +
           pbase::LayoutText<DATA_PIPE>("DATA_PIPE", DATA_PIPE_SIZE) +
           pbase::LayoutText<WEB_RPT>("WEB_RPT", WEB_RPT_SIZE) +
           pbase::LayoutText<WEB_RPT_ENTRY>("WEB_RPT_ENTRY", WEB_RPT_ENTRY_SIZE);
}

int WebRpt_New(WEB_RPT** holder) {
    int rc = 0;
    WEB_RPT* r = DocSet_NewRecord(kSrcRptNew, holder, 0, &rc);
    return r ? WebRpt_SetDefaults(r, 0) : rc;
}

// Fills in the default settings. With keep set, a report whose content code (flag bits 0-2) is 1
// is left untouched, and codes 2 and 3 survive the reset; otherwise the code becomes 0.
int WebRpt_SetDefaults(WEB_RPT* r, int keep) {
    MORVELL_UTIL* u = DocSet_Util();
    if (Refuse(u, kSrcRptDefaults)) return TopErr(u);
    if (!r) return Fail(u, kSrcRptDefaults, 0xD003);
    uint32_t content = r->flags & 7;
    if (keep && content == 1) return 0;
    r->value32 = 0x000C0021;
    r->value36 = 32;
    r->value42 = 4;
    const uint32_t set = (1u << 5) | (1u << 7) | (1u << 9) | (1u << 18) | (1u << 19);
    const uint32_t clear = (1u << 6) | (1u << 10) | (1u << 11) | (0xFu << 14);
    // Bits in neither mask keep their value. For example, flags 0x42 with keep set lose bit 6 and
    // gain 0xC02A0, giving 0xC02A2 with content code 2 intact.
    r->flags = (r->flags & ~clear) | set;
    if (!keep || content < 1 || content > 3) {
        r->value40 = 4;
        r->flags &= ~7u;
    }
    return 0;
}

int WebRpt_FreeEntries(int32_t* count, WEB_RPT_ENTRY** entries) {
    MORVELL_UTIL* u = DocSet_Util();
    if (Refuse(u, kSrcRptEntries)) return TopErr(u);
    if (!count || !entries) return Fail(u, kSrcRptEntries, 0xD002);
    if (*count < 0) return Fail(u, kSrcRptEntries, 0xD005);
    WEB_RPT_ENTRY* e = *entries;
    long n = Size(u, e) / long(sizeof(WEB_RPT_ENTRY));
    // Stops at the smaller of the block's capacity and the count, so a count that is too large
    // cannot lead past the block.
    for (long i = 0; i < n && i < *count; i++)
        e[i].caption = FreeBlk(u, e[i].caption);
    *entries = FreeBlk(u, e);
    *count = 0;
    return Leave(u, kSrcRptEntries);
}

int Doc_FreeWebRpt(WEB_RPT** holder) {
    MORVELL_UTIL* u = DocSet_Util();
    if (Refuse(u, kSrcRptFree)) return TopErr(u);
    if (!holder) return Fail(u, kSrcRptFree, 0xD002);
    WEB_RPT* r = *holder;
    if (!r) return 0;
    r->name = FreeBlk(u, r->name);
    r->heading = FreeBlk(u, r->heading);
    // WebRpt_FreeEntries refuses a negative count before freeing anything, so such a count is
    // passed as 0 to have the entry block released all the same.
    int32_t count = r->count < 0 ? 0 : r->count;
    WEB_RPT_ENTRY* e = r->entries;
    WebRpt_FreeEntries(&count, &e);
    r->entries = e;
    r->count = 0;
    *holder = FreeBlk(u, r);
    return Leave(u, kSrcRptFree);
}

// The counterpart of Pipe_Detach: drops pointers the source still owns and keeps flag bits 0-19.
// count stays for WebRpt_Copy, which does not set it again.
int WebRpt_Detach(WEB_RPT* r) {
    MORVELL_UTIL* u = DocSet_Util();
    if (Refuse(u, kSrcRptDetach)) return TopErr(u);
    if (!r) return Fail(u, kSrcRptDetach, 0xD003);
    r->name = nullptr;
    r->heading = nullptr;
    r->entries = nullptr;
    r->flags &= 0xFFFFF;
    return 0;
}

int WebRpt_Write(const WEB_RPT* r, TILE_RCDIO& io, uint32_t* cs) {
    if (!r) return io.WriteBlock(nullptr, cs);
    uint8_t b[WEB_RPT_SIZE];
    WebRpt_Encode(*r, b);
    int rc = DocSet_WriteRecord(io, b, int(sizeof b), cs);
    if (!rc) rc = TextBlock_Write(io, r->name, cs);
    if (!rc) rc = TextBlock_Write(io, r->heading, cs);
    const WEB_RPT_ENTRY* e = r->entries;
    int n = e ? r->count : 0;
    auto enc = [](const WEB_RPT_ENTRY& x, uint8_t* o) {
        pbase::WriteFields(o, WEB_RPT_ENTRY_SIZE, x);
    };
    if (!rc) rc = WriteEntries(io, e, n, WEB_RPT_ENTRY_SIZE, enc, cs);
    for (int i = 0; i < n && !rc; i++)
        rc = TextBlock_Write(io, e[i].caption, cs);
    return rc;
}

int WebRpt_Read(WEB_RPT** holder, TILE_RCDIO& io, uint32_t* cs) {
    MORVELL_UTIL* u = DocSet_Util();
    *holder = nullptr;
    void* block = nullptr;
    if (int rc = io.ReadBlock(&block, cs)) return rc;
    if (!block) return 0;
    int rc = Size(u, block) == long(WEB_RPT_SIZE) ? 0 : 3;
    WEB_RPT* r = rc ? nullptr : AllocBlk<WEB_RPT>(u, long(sizeof(WEB_RPT)));
    if (r) {
        WebRpt_Decode(static_cast<const uint8_t*>(block), *r);
        r->util = u;
    }
    FreeBlk(u, block);
    if (rc) return rc;
    if (!r) return Leave(u, kSrcRptNew);
    *holder = r;
    int32_t count = r->count;
    // The count is held aside until the entries exist, so a read that fails earlier leaves a
    // report with count 0 and no entries rather than a count without an array.
    r->count = 0;
    r->name = static_cast<char*>(ReadTo(io, cs, &rc));
    r->heading = static_cast<char*>(ReadTo(io, cs, &rc));
    void* raw = ReadTo(io, cs, &rc);
    if (!rc && (count < 0 || Size(u, raw) < long(count) * long(WEB_RPT_ENTRY_SIZE))) rc = 3;
    if (!rc && count > 0) {
        WEB_RPT_ENTRY* e = AllocBlk<WEB_RPT_ENTRY>(u, long(sizeof(WEB_RPT_ENTRY)) * count);
        if (!e) rc = Pending(u) ? TopErr(u) : 0xD002;
        for (int32_t i = 0; e && i < count; i++) {
            const uint8_t* p = static_cast<const uint8_t*>(raw) + WEB_RPT_ENTRY_SIZE * size_t(i);
            pbase::ReadFields(p, WEB_RPT_ENTRY_SIZE, e[i]);
        }
        if (e) {
            r->entries = e;
            r->count = count;
            for (int32_t i = 0; i < count; i++)
                e[i].caption = static_cast<char*>(ReadTo(io, cs, &rc));
        }
    }
    FreeBlk(u, raw);
    return rc;
}

// ---- Deep copies ----

int Pipe_Copy(const DATA_PIPE* src, DATA_PIPE** holder) {
    MORVELL_UTIL* u = DocSet_Util();
    int rc = 0;
    DATA_PIPE* p = DocSet_CopyRecord(kSrcPipeCopy, src, holder, Pipe_Detach, &rc);
    if (!p) return rc;
    p->fileName = static_cast<char*>(DocSet_Dup(src->fileName));
    p->connection = static_cast<char*>(DocSet_Dup(src->connection));
    p->table = static_cast<char*>(DocSet_Dup(src->table));
    p->items = static_cast<PIPE_ITEM*>(DocSet_Dup(src->items));
    long n = Size(u, p->items) / long(sizeof(PIPE_ITEM));
    // The duplicated array still holds the source's text pointers. All are cleared before any text
    // is copied, so if a copy fails midway the rest are null and freeing the new pipe cannot free
    // the source's texts.
    for (long i = 0; i < n; i++)
        p->items[i].text = nullptr;
    for (long i = 0; i < n && !Pending(u); i++)
        p->items[i].text = static_cast<char*>(DocSet_Dup(src->items[i].text));
    return Leave(u, kSrcPipeCopy);
}

int WebRpt_Copy(const WEB_RPT* src, WEB_RPT** holder) {
    MORVELL_UTIL* u = DocSet_Util();
    int rc = 0;
    WEB_RPT* r = DocSet_CopyRecord(kSrcRptCopy, src, holder, WebRpt_Detach, &rc);
    if (!r) return rc;
    r->name = static_cast<char*>(DocSet_Dup(src->name));
    r->heading = static_cast<char*>(DocSet_Dup(src->heading));
    r->entries = static_cast<WEB_RPT_ENTRY*>(DocSet_Dup(src->entries));
    long n = Size(u, r->entries) / long(sizeof(WEB_RPT_ENTRY));
    for (long i = 0; i < n; i++)
        r->entries[i].caption = nullptr;
    // Only entries with flag bit 0 or 1 set get their caption copied; the others keep the null set
    // above. Flags 5 copies the caption, flags 4 does not.
    for (long i = 0; i < n && !Pending(u); i++)
        if (src->entries[i].flags & 3)
            r->entries[i].caption = static_cast<char*>(DocSet_Dup(src->entries[i].caption));
    return Leave(u, kSrcRptCopy);
}
