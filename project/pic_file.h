// The picture section of the project file and of survey data files, and
// the graphics section of 2.0 project files.
//
// Picture section: a sized record of 2 bytes with the count N (the last
// slot in use; free slots below it are written too), N entries from slot 1,
// the section's 4-byte checksum. An entry (revisions above 2917) is a sized
// record of the 36-byte PICTURE; a picture in use follows it with
//   project-file form (flag bit 2 clear): a block with the file name
//     (relative to the project file's folder, else to the web images folder,
//     where it lies in one), then, unless linked, the image block;
//   survey-data-file form (bit 2 set): the image block, also when linked.
// Image block: an i32 length L and L bytes of a packed DIB (0: no image).
// Entries of revisions 2901 to 2917 are 48-byte records: flags at 4, the
// four sizes at 32; a used one that is linked or had bit 3 follows with a
// name block (and, unless linked, an image block), any other used one with
// one block that is skipped.
//
// Graphics section of 2.0 files (read only): a sized record of 4 bytes with
// the count (at most 2000) in its first two, then per graphic a 38-byte
// record (4 type, 12 ten attribute bytes, 22 DIB flag, 30 metafile flag, 32
// six attribute bytes), a data block, and by type: 1 a text block, 2 a
// global block (i32 length and bytes) with the DIB or the metafile; then the
// section's checksum.
#pragma once

#include <cstdint>

#include "project/picture.h"
#include "tiles/txsty.h"

// filePath: the path of the file being written or read; linked names are
// relative to its folder.
int Pic_WriteRcd(PICTURE* p, TILE_RCDIO& io, int sdf, uint32_t* cs, const char* filePath);
int Pic_ReadRcd(PICTURE* p, TILE_RCDIO& io, uint32_t* cs, const char* filePath);
int Pic_WriteList(PIC_LIST* list, TILE_RCDIO& io, int sdf, const char* filePath);
int Pic_ReadList(TILE_RCDIO& io, PIC_LIST** out, int raw, const char* filePath);

// ---- 2.0 graphics ----
enum : int16_t { GFX20_TEXT = 1, GFX20_PICTURE = 2, GFX20_LINE = 3, GFX20_BOX = 4 };
constexpr int kGfx20Max = 2000;

#pragma pack(push, 4)
struct GFX20_RCD {
    void* data; // read and kept; nothing else reads it
    int16_t type;
    char* text; // type 1
    uint8_t attrs[10];
    HGMEM dib;         // type 2: the packed DIB
    void* metafile;    // always null after reading
    uint8_t attrs2[6]; // from 32: a 16-bit value and the style bits the tile conversion reads
};

// One entry of the list's heap block (4-byte aligned, as the block is).
struct GFX20_SLOT {
    GFX20_RCD* rcd;
};

struct GFX20_LIST {
    P_MORVELL_UTIL util;
    int16_t count;
    GFX20_SLOT* items; // heap block of count records' pointers
};
#pragma pack(pop)

void Gfx20_NewList(GFX20_LIST** out);
int Gfx20_ReadList(TILE_RCDIO& io, GFX20_LIST** out);
int Gfx20_ReadItems(GFX20_LIST* list, TILE_RCDIO& io);
int Gfx20_ReadRcd(GFX20_RCD* r, TILE_RCDIO& io, uint32_t* cs);
void Gfx20_FreeList(GFX20_LIST** list);
void Gfx20_FreeRcd(GFX20_RCD* r);
