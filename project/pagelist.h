// Page lists of the paged web surveys: one entry per page (its run of body
// tiles and its role) after five special pages met outside the sequence.
//
// PAGE_LIST, 24 bytes (little-endian; pointers are 4 zero bytes): 0 holder
// (bound on reading), 4 flags (bit 0 a page without an explicit role skips
// to the last page; bit 1 the pages carry explicit roles), 8 number of
// pages, 10 reserved, 12 entry block, 16 cell block and 20 page-record block
// (both run-time, filled by the layout).
// PAGE_ENTRY, 116 bytes: 0 flags (bit 0 closing page, bit 1 final question
// page, bit 2 a tile other than an in-line graphic
// (run-time), bit 13), 4 top of the page in the
// view (the layout's: taken when read, stored as zero), 8 first body
// tile, 10 number of tiles, 12 name [104].
// The entry block holds the special pages -1 to -5 in slots 0 to 4, then
// page n in slot n + 4, with room for at least 10 pages.
// File form: the record, then the entry block. A null list is a block of
// length 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tiles/txsty.h"

enum : size_t {
    PAGE_LIST_SIZE = 24,
    PAGE_ENTRY_SIZE = 116,
    PAGE_CELL_SIZE = 16,
    PAGE_REC_SIZE = 216,
};
enum : int { PAGE_SPECIALS = 5, PAGE_MIN_ROOM = 10, PAGE_CELLS = 3 };
enum : uint32_t {
    PAGELIST_SKIPS_TO_LAST = 1u << 0,
    PAGELIST_EXPLICIT_ROLES = 1u << 1,
    PAGE_CLOSING = 1u << 0,
    PAGE_FINAL = 1u << 1,
    PAGE_HAS_CONTENT = 1u << 2,
};
enum : int {
    PAGE_ROLE_MIDDLE = 1,
    PAGE_ROLE_FIRST = 2,
    PAGE_ROLE_ONLY = 3,
    PAGE_ROLE_FINAL = 4,
    PAGE_ROLE_CLOSING = 5,
};

#pragma pack(push, 4)
struct PAGE_ENTRY {
    uint32_t flags;
    int32_t top;
    int16_t firstTile;
    int16_t tileCount;
    char name[104];
};

struct PAGE_LIST {
    PAGE_LIST** holder;
    uint32_t flags;
    int16_t pages;
    int16_t reserved;
    PAGE_ENTRY* entries;
    uint8_t* cells;    // PAGE_CELLS records of PAGE_CELL_SIZE per page
    uint8_t* pageRecs; // one PAGE_REC_SIZE record per page
};
#pragma pack(pop)

void PageList_Encode(const PAGE_LIST& l, uint8_t* out);
void PageList_Decode(const uint8_t* in, PAGE_LIST& l);
// The records' layouts, as the layout listing keeps them.
std::string PageList_Layouts();
void PageList_EncodeEntry(const PAGE_ENTRY& e, uint8_t* out);
void PageList_DecodeEntry(const uint8_t* in, PAGE_ENTRY& e);

// Clears the record.
void PageList_Init(PAGE_LIST* l);
// A new list of the given number of pages in the holder: the entry block
// with the special pages named and each page "Untitled", and the page-record
// block.
int PageList_New(PAGE_LIST** holder, int pages);
int PageList_Free(PAGE_LIST** holder);
int PageList_Detach(PAGE_LIST* l);
int PageList_Copy(const PAGE_LIST* src, PAGE_LIST** holder);
int PageList_Write(const PAGE_LIST* l, TILE_RCDIO& io, uint32_t* checksum);
int PageList_Read(TILE_RCDIO& io, PAGE_LIST** holder, uint32_t* checksum);
// The same for a form whose entry block has no special pages (specials 0):
// five blank special entries are put in front. A record shorter than 24
// bytes from a file up to revision 3005 is zero-filled.
int PageList_ReadForm(TILE_RCDIO& io, PAGE_LIST** holder, int specials, uint32_t* checksum);

// Page n (1 to the number of pages) or special page -1 to -5; null otherwise.
PAGE_ENTRY* PageList_GetPage(const PAGE_LIST* l, int page);
uint8_t* PageList_GetPageCell(const PAGE_LIST* l, int page, int cell);
uint8_t* PageList_GetPageRec(const PAGE_LIST* l, int page);
int PageList_PageRole(const PAGE_LIST* l, int page);
// Steps the index through pages 1 to n and then, with specials, -1 to -4:
// 1 and the entry while there is a page, 0 at the end. An index of 0 starts
// only when startAnyway or checked (the list agrees with the tiles).
int PageList_NextPage(const PAGE_LIST* l, int* page, PAGE_ENTRY** entry, int startAnyway,
                      int withSpecials, int checked);
// Share of the tiles on the pages before page n.
double PageList_PageProgress(const PAGE_LIST* l, int page);
