/*
 * Manages the page list's memory, its stored form and the questions asked of it. One entry block
 * holds the special pages first and the regular pages after them, and PageList_GetPage turns page
 * numbers into slots there. A list knows its holder, the pointer variable through which it is
 * reached and freed. Writing produces a list record followed by an entry block; reading checks the
 * sizes of both before it builds the list. The role, walking and progress functions only read the
 * list.
 */
#include "project/pagelist.h"

#include <cstring>

#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "project/docsettings.h"
#include "project/projutil.h"

using namespace projutil;
using pbase::LoadI16;
using pbase::LoadI32;
using pbase::LoadU32;
using pbase::StoreI16;
using pbase::StoreI32;
using pbase::StoreU32;

namespace {

enum : uint16_t {
    kSrcNew = 0x34A1,
    kSrcFree = 0x34A2,
    kSrcDetach = 0x34A3,
    kSrcCopy = 0x34A4,
    kSrcNext = 0xD1AB,
    kSrcRole = 0xD206,
};

// The names of the special pages -1 to -5, in 14-byte fields.
const char kSpecialNames[PAGE_SPECIALS][14] = {"On Error", "On Pause", "On Returning",
                                               "Select Report", "???"};

// This is the room in the block, which can be more than the specials and pages in use.
long EntryCount(MORVELL_UTIL* u, const PAGE_LIST* l) {
    return Size(u, l->entries) / long(sizeof(PAGE_ENTRY));
}

} // namespace

// The stored layouts, one description each for the reader, the writer and
// the layout listing. The pointer places are zero and a reader leaves the
// record's own (its record starts cleared).
template <class IO> void Fields(IO& io, PAGE_LIST& l) {
    io.Zero("holder", 4);
    io.U32("flags", l.flags);
    io.I16("pages", l.pages);
    io.I16("reserved", l.reserved);
    io.Zero("entries", 4);
    io.Zero("cells", 4);
    io.Zero("pageRecs", 4);
}

template <class IO> void Fields(IO& io, PAGE_ENTRY& e) {
    io.U32("flags", e.flags);
    // The page's top in the view is the layout's, valid only while the
    // settings are marked laid out (which no file holds): stored as a list
    // never laid out holds it, so that a save does not depend on whether
    // the layout ran, nor on the view's scale.
    io.ReadOnly("top", e.top);
    io.I16("firstTile", e.firstTile);
    io.I16("tileCount", e.tileCount);
    io.Text("name", e.name);
}

void PageList_Encode(const PAGE_LIST& l, uint8_t* o) {
    pbase::WriteFields(o, PAGE_LIST_SIZE, l);
}

// Clearing first leaves the pointers null, so a decoded list owns no blocks until the reader
// attaches them.
void PageList_Decode(const uint8_t* in, PAGE_LIST& l) {
    std::memset(&l, 0, sizeof l);
    pbase::ReadFields(in, PAGE_LIST_SIZE, l);
}

void PageList_EncodeEntry(const PAGE_ENTRY& e, uint8_t* o) {
    pbase::WriteFields(o, PAGE_ENTRY_SIZE, e);
}

// Does not clear the entry first, so the caller decides what it starts with; PageList_ReadForm
// passes newly allocated ones.
void PageList_DecodeEntry(const uint8_t* in, PAGE_ENTRY& e) {
    pbase::ReadFields(in, PAGE_ENTRY_SIZE, e);
}

std::string PageList_Layouts() {
    return pbase::LayoutText<PAGE_LIST>("PAGE_LIST", PAGE_LIST_SIZE) +
           pbase::LayoutText<PAGE_ENTRY>("PAGE_ENTRY", PAGE_ENTRY_SIZE);
}

void PageList_Init(PAGE_LIST* l) {
    std::memset(l, 0, sizeof *l);
}

// The page count is limited to 0x7FFF because it is stored in 16 bits.
int PageList_New(PAGE_LIST** holder, int pages) {
    MORVELL_UTIL* u = DocSet_Util();
    if (Refuse(u, kSrcNew)) return TopErr(u);
    if (!holder) return Fail(u, kSrcNew, 0xD002);
    if (pages <= 0 || pages > 0x7FFF) return Fail(u, kSrcNew, 0xD011);
    PAGE_LIST* l = AllocBlk<PAGE_LIST>(u, long(sizeof(PAGE_LIST)));
    if (!l) return Leave(u, kSrcNew);
    PageList_Init(l);
    // The list is put in its holder before the other blocks are allocated, so after a later
    // failure PageList_Free can still release what exists.
    l->holder = holder;
    *holder = l;
    l->pages = int16_t(pages);
    // A short list gets room for PAGE_MIN_ROOM pages, which lets PageList_InsertEntry add pages
    // without resizing at once.
    long room = (pages > PAGE_MIN_ROOM ? pages : PAGE_MIN_ROOM) + PAGE_SPECIALS;
    l->entries = AllocBlk<PAGE_ENTRY>(u, room * long(sizeof(PAGE_ENTRY)));
    l->pageRecs = AllocBlk<uint8_t>(u, long(pages) * long(PAGE_REC_SIZE));
    if (!l->entries || !l->pageRecs) return Leave(u, kSrcNew);
    for (int i = 0; i < PAGE_SPECIALS; i++)
        std::strcpy(l->entries[i].name, kSpecialNames[i]);
    // Page 1 goes to the slot right after the specials, slot 5.
    for (int p = 1; p <= pages; p++)
        std::strcpy(l->entries[p + PAGE_SPECIALS - 1].name, "Untitled");
    return 0;
}

// An empty holder is no error. The member blocks go before the list itself, since their pointers
// are read from it.
int PageList_Free(PAGE_LIST** holder) {
    MORVELL_UTIL* u = DocSet_Util();
    if (Refuse(u, kSrcFree)) return TopErr(u);
    if (!holder) return Fail(u, kSrcFree, 0xD002);
    PAGE_LIST* l = *holder;
    if (!l) return 0;
    l->entries = FreeBlk(u, l->entries);
    l->cells = FreeBlk(u, l->cells);
    l->pageRecs = FreeBlk(u, l->pageRecs);
    *holder = FreeBlk(u, l);
    return Leave(u, kSrcFree);
}

// Drops the pointers without freeing anything. It is meant for a list whose pointers still name
// blocks that belong to another one, as in PageList_Copy.
int PageList_Detach(PAGE_LIST* l) {
    MORVELL_UTIL* u = DocSet_Util();
    if (Refuse(u, kSrcDetach)) return TopErr(u);
    if (!l) return Fail(u, kSrcDetach, 0xD003);
    l->holder = nullptr;
    l->entries = nullptr;
    l->cells = nullptr;
    l->pageRecs = nullptr;
    return 0;
}

int PageList_Copy(const PAGE_LIST* src, PAGE_LIST** holder) {
    MORVELL_UTIL* u = DocSet_Util();
    if (Refuse(u, kSrcCopy)) return TopErr(u);
    if (!holder) return Fail(u, kSrcCopy, 0xD002);
    *holder = nullptr;
    if (!src) return 0;
    PAGE_LIST* l = static_cast<PAGE_LIST*>(DocSet_Dup(src));
    if (!l) return Leave(u, kSrcCopy);
    // The duplicate still carries the source's pointers. They must go before the next allocation
    // can fail, or freeing the half-made copy would free the source's blocks. The members are then
    // duplicated from src.
    PageList_Detach(l);
    l->holder = holder;
    *holder = l;
    l->entries = static_cast<PAGE_ENTRY*>(DocSet_Dup(src->entries));
    l->cells = static_cast<uint8_t*>(DocSet_Dup(src->cells));
    l->pageRecs = static_cast<uint8_t*>(DocSet_Dup(src->pageRecs));
    return Leave(u, kSrcCopy);
}

// A missing list is written as one empty block, which the reader takes as no list. Otherwise two
// blocks follow each other, the second empty when there are no entries. The whole room is written,
// spare entries included, but cells and pageRecs are not.
int PageList_Write(const PAGE_LIST* l, TILE_RCDIO& io, uint32_t* cs) {
    if (!l) return io.WriteBlock(nullptr, cs);
    MORVELL_UTIL* u = DocSet_Util();
    uint8_t b[PAGE_LIST_SIZE];
    PageList_Encode(*l, b);
    int rc = DocSet_WriteRecord(io, b, int(sizeof b), cs);
    if (rc) return rc;
    long n = EntryCount(u, l);
    if (n == 0) return io.WriteBlock(nullptr, cs);
    uint8_t* out = AllocBlk<uint8_t>(u, n * long(PAGE_ENTRY_SIZE));
    if (!out) return 13;
    for (long i = 0; i < n; i++)
        PageList_EncodeEntry(l->entries[i], out + i * long(PAGE_ENTRY_SIZE));
    rc = io.WriteBlock(out, cs);
    FreeBlk(u, out);
    return rc;
}

int PageList_Read(TILE_RCDIO& io, PAGE_LIST** holder, uint32_t* cs) {
    return PageList_ReadForm(io, holder, 1, cs);
}

// On success the holder has a list with entries but without cells or page records; a stored empty
// block leaves it null and still returns 0. Specials tells whether the stored entries begin with
// the special pages.
int PageList_ReadForm(TILE_RCDIO& io, PAGE_LIST** holder, int specials, uint32_t* cs) {
    MORVELL_UTIL* u = DocSet_Util();
    *holder = nullptr;
    void* block = nullptr;
    int rc = DocSet_ReadRecord(io, &block, cs);
    if (rc || !block) {
        FreeBlk(u, block);
        return rc;
    }
    // Shorter records of files up to revision 3005 are zero-filled to 24 bytes.
    long recSize = Size(u, block);
    if (recSize > long(PAGE_LIST_SIZE) || recSize < 12 ||
        (recSize < long(PAGE_LIST_SIZE) && io.Revision() > 3005)) {
        FreeBlk(u, block);
        return 3;
    }
    // The fields a shorter record lacks come out as zero.
    uint8_t recBytes[PAGE_LIST_SIZE] = {};
    std::memcpy(recBytes, block, size_t(recSize));
    PAGE_LIST rec;
    PageList_Decode(recBytes, rec);
    FreeBlk(u, block);
    void* raw = nullptr;
    if ((rc = DocSet_ReadRecord(io, &raw, cs))) {
        FreeBlk(u, raw);
        return rc;
    }
    // The entry block is whole entries, the specials and every page; a list
    // of a form without specials gets five blank ones in front.
    long size = Size(u, raw);
    const long front = specials ? 0 : PAGE_SPECIALS;
    long n = size / long(PAGE_ENTRY_SIZE) + (raw ? front : 0);
    // With 4 pages, 9 entries are needed: 9 stored, or 4 stored and 5 put in front. A missing
    // entry block is accepted only for a list of no pages.
    if (rec.pages < 0 || size % long(PAGE_ENTRY_SIZE) != 0 ||
        (raw && n < PAGE_SPECIALS + rec.pages) || (!raw && rec.pages > 0)) {
        FreeBlk(u, raw);
        return 3;
    }
    PAGE_LIST* l = AllocBlk<PAGE_LIST>(u, long(sizeof(PAGE_LIST)));
    if (!l) {
        FreeBlk(u, raw);
        return 13;
    }
    *l = rec;
    // Set after the assignment, which has just overwritten the whole list with the decoded one.
    l->holder = holder;
    *holder = l;
    if (raw) {
        l->entries = AllocBlk<PAGE_ENTRY>(u, n * long(sizeof(PAGE_ENTRY)));
        if (l->entries)
            for (long i = front; i < n; i++)
                PageList_DecodeEntry(static_cast<const uint8_t*>(raw) +
                                         (i - front) * long(PAGE_ENTRY_SIZE),
                                     l->entries[i]);
        // Released before the allocation is tested, so both outcomes free it.
        FreeBlk(u, raw);
        if (!l->entries) return 13;
    }
    return 0;
}

// Pages -1 to -5 are slots 0 to 4 and page 1 is slot 5; page 0 does not exist. The slot is also
// checked against the block's real size.
PAGE_ENTRY* PageList_GetPage(const PAGE_LIST* l, int page) {
    if (!l || !l->entries || page == 0 || page < -PAGE_SPECIALS || page > l->pages) return nullptr;
    long slot = page < 0 ? -page - 1 : page + PAGE_SPECIALS - 1;
    if (slot >= EntryCount(DocSet_Util(), l)) return nullptr;
    return l->entries + slot;
}

// The cells of a page lie together, PAGE_CELLS to a page, with pages counted from 1 and cells from
// 0.
uint8_t* PageList_GetPageCell(const PAGE_LIST* l, int page, int cell) {
    if (!l || !l->cells || page < 1 || page > l->pages || cell < 0 || cell >= PAGE_CELLS)
        return nullptr;
    long at = (long(page - 1) * PAGE_CELLS + cell) * long(PAGE_CELL_SIZE);
    if (at + long(PAGE_CELL_SIZE) > Size(DocSet_Util(), l->cells)) return nullptr;
    return l->cells + at;
}

uint8_t* PageList_GetPageRec(const PAGE_LIST* l, int page) {
    if (!l || !l->pageRecs || page < 1 || page > l->pages) return nullptr;
    long at = long(page - 1) * long(PAGE_REC_SIZE);
    // The block can be shorter than the page count suggests, since PageList_InsertEntry enlarges
    // only the entries.
    if (at + long(PAGE_REC_SIZE) > Size(DocSet_Util(), l->pageRecs)) return nullptr;
    return l->pageRecs + at;
}

// Page 1 is settled by the page count alone, before flags are looked at. With explicit roles, the
// closing flag wins over the final one.
int PageList_PageRole(const PAGE_LIST* l, int page) {
    MORVELL_UTIL* u = DocSet_Util();
    if (Refuse(u, kSrcRole)) return 0;
    if (!l) return Fail(u, kSrcRole, 0xD003);
    if (page < 1) return 0;
    const int n = l->pages;
    if (page == 1) return n == 1 ? PAGE_ROLE_ONLY : PAGE_ROLE_FIRST;
    const PAGE_ENTRY* e = PageList_GetPage(l, page);
    if (!e) return Fail(u, kSrcRole, 0xD001);
    if (l->flags & PAGELIST_EXPLICIT_ROLES) {
        if (e->flags & PAGE_CLOSING) return PAGE_ROLE_CLOSING;
        if (e->flags & PAGE_FINAL) return PAGE_ROLE_FINAL;
        return PAGE_ROLE_MIDDLE;
    }
    // Without a closing page (a skip lands on the last page, or it holds
    // more than in-line graphics) the last page is the one that submits.
    const PAGE_ENTRY* last = PageList_GetPage(l, n);
    int d = (l->flags & PAGELIST_SKIPS_TO_LAST) || (last && (last->flags & PAGE_HAS_CONTENT))
                ? PAGE_ROLE_FINAL
                : PAGE_ROLE_CLOSING;
    if (page == n) return d;
    // On 4 pages with a closing page the roles are first, middle, final and closing; without one,
    // page 4 is final and page 3 is middle. On 2 pages, page 1 has already returned as the first.
    if (page == n - 1 && d == PAGE_ROLE_CLOSING) return PAGE_ROLE_FINAL;
    return PAGE_ROLE_MIDDLE;
}

// Steps *page to the next page and returns 0 at the end, when *page is 0 again. With specials, a
// list of 2 pages gives 1, 2, -1, -2, -3, -4; page -5 is left out of the walk.
int PageList_NextPage(const PAGE_LIST* l, int* page, PAGE_ENTRY** entry, int startAnyway,
                      int withSpecials, int checked) {
    MORVELL_UTIL* u = DocSet_Util();
    if (entry) *entry = nullptr;
    if (Refuse(u, kSrcNext)) return 0;
    if (!page) return Fail(u, kSrcNext, 0xD001);
    if (!l) return Fail(u, kSrcNext, 0xD011);
    int p = *page;
    if (p == 0) {
        // Starting from 0 is an error unless startAnyway or checked is set.
        if (!startAnyway && !checked) {
            Report(u, kSrcNext, 0xD011);
            return 0;
        }
        p = 1;
    } else if (p > 0) {
        p++;
        if (p > l->pages) p = withSpecials ? -1 : 0;
    } else {
        p--;
        if (p < -4) p = 0;
    }
    *page = p;
    if (p == 0) return 0;
    if (entry) *entry = PageList_GetPage(l, p);
    return 1;
}

// The share of tiles on the pages before this one. With 2, 3 and 5 tiles, page 3 gives 5 / 10 =
// 0.5. An empty last page behind filled ones gives 1, and a list without tiles gives 0.
double PageList_PageProgress(const PAGE_LIST* l, int page) {
    if (!l || page <= 1 || page > l->pages) return 0;
    long before = 0, total = 0;
    for (int p = 1; p <= l->pages; p++) {
        const PAGE_ENTRY* e = PageList_GetPage(l, p);
        long c = e ? e->tileCount : 0;
        total += c;
        if (p < page) before += c;
    }
    return total < 1 ? 0 : double(before) / double(total);
}
