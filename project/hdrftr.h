// Header and footer bands of the pages of a paged web survey.
//
// WEB_HDRFTR, 444 bytes (little-endian; pointers are 4 zero bytes): 0
// utility, 4 flags (bits 0-1 contents: 0 none, 1 cells, 2 HTML; bit 2 line;
// bits 3-4 background; bits 5-7 progress bar; bit 12 footer; bits 14-31
// run-time), 8 edge space, 10 band height, 12 background picture, 14, 16
// background colour, 20/22/24 spaces, 26 line weight, 28 line colour, 32
// progress label [104], 136 HTML text, 140-152 the full-width, left, middle
// and right cells, 156 layout values [14], 170 progress style [54], 224
// layout values [136], 360 and 364-379 run-time pointers, 380 reserved [64].
// WEB_HDRFTR_CELL, 28 bytes: 0 flags (bits 0-2 contents: 0 clear, 1 text, 2
// picture; 3-4 and 5-6 alignments; bit 7; bits 8-9 background; bits 10-31
// run-time), 4-10 padding, 12 text, 16 text style, 18 picture, 20 width, 22
// height, 24 background colour.
// File form: the record; the four cell blocks; for contents 1 each text
// cell's text, for contents 2 the HTML block. A null record is a block of
// length 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tiles/txsty.h"
#include "util/morvell_util.h"

enum : size_t {
    WEB_HDRFTR_SIZE = 444,
    WEB_HDRFTR_SIZE_3006 = 364,
    WEB_HDRFTR_SIZE_OLD = 84,
    WEB_HDRFTR_CELL_SIZE = 28,
};
enum : uint32_t { HDRFTR_FOOTER = 1u << 12 };
enum : int { HDRFTR_CLEAR = 0, HDRFTR_TEXT = 1, HDRFTR_PICTURE = 2 };

#pragma pack(push, 4)
struct WEB_HDRFTR_CELL {
    uint32_t flags;
    int16_t pad[4];
    char* text;
    int16_t textStyle;
    int16_t picture;
    int16_t width;
    int16_t height;
    uint32_t background;
};

struct WEB_HDRFTR {
    MORVELL_UTIL* util;
    uint32_t flags;
    int16_t edgeSpace;
    int16_t bandHeight;
    int16_t picture;
    int16_t unused14;
    uint32_t background;
    int16_t spaces[3];
    int16_t lineWeight;
    uint32_t lineColour;
    char label[104];
    char* html;
    WEB_HDRFTR_CELL* cells[4]; // full-width, left, middle, right
    uint8_t layout156[14];
    char style[54];
    uint8_t layout224[136];
    void* runtime360;
    void* runtime364[4];
    uint8_t reserved[64];
};
#pragma pack(pop)

void HdrFtr_Encode(const WEB_HDRFTR& h, uint8_t* out);
void HdrFtr_Decode(const uint8_t* in, WEB_HDRFTR& h);
void HdrFtr_EncodeCell(const WEB_HDRFTR_CELL& c, uint8_t* out);
void HdrFtr_DecodeCell(const uint8_t* in, WEB_HDRFTR_CELL& c);
// The records' layouts, as the layout listing keeps them.
std::string HdrFtr_Layouts();

int HdrFtr_New(WEB_HDRFTR** holder, int footer);
int HdrFtr_Free(WEB_HDRFTR** holder);
int HdrFtr_Detach(WEB_HDRFTR* h);
// A deep copy into a new record (null for a null source): the record, its
// four cells, for a band of cells the texts of its text cells, for an HTML
// band its text. Run-time blocks are not copied.
int HdrFtr_Copy(const WEB_HDRFTR* src, WEB_HDRFTR** holder);
int Doc_NormHdrFtr(WEB_HDRFTR* h);
void HdrFtr_NormCell(WEB_HDRFTR_CELL* c, int hAlign, int vAlign);
int HdrFtr_Write(const WEB_HDRFTR* h, TILE_RCDIO& io, uint32_t* checksum);
// Into a new record in the holder (null for a block of length 0). From
// revision 3006 on; earlier 84-byte records become new records of their kind.
int HdrFtr_Read(TILE_RCDIO& io, WEB_HDRFTR** holder, uint32_t* checksum);
