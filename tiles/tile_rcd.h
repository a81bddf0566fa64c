// Tile records: the records of the 16 tile kinds and their shared sub-records.
//
// A tile is one record in a sized heap block; byte 0 is its kind (bits 0-5,
// values 1-16). In memory the records below are plain structs with native
// pointers. Their stored form (project file, clipboard) is the 32-bit little-
// endian layout whose offsets the comments give; it is produced and read only
// by the codecs at the end of this header, field by field. Pointer fields are
// 4 zero bytes in the stored form and come back null from a decode.
//
// Pointer fields are of two sorts: run-time ones (caches, computed layout
// state), which mean nothing outside memory and are cleared after a byte copy,
// and block ones (texts, box order lists, the anchor), whose contents persist:
// the file and clipboard code follow the record with those blocks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "util/morvell_util.h"

// Records live in 4-byte aligned sized heap blocks.
#pragma pack(push, 4)

// The automatic value of 16-bit sizes, positions, widths and indents.
constexpr int16_t TILE_AUTO = -32767;
// Bit pattern of the empty number 3.500001e-38 (automatic axis limits).
constexpr uint32_t TILE_EMPTY_NUMBER_BITS = 0x013E8EE5;
float Tile_EmptyNumber();

// Tile kinds.
enum : uint8_t {
    TILE_KIND_PAGE_GRAPHIC = 1,
    TILE_KIND_GRID = 2,
    TILE_KIND_INLINE = 3,
    TILE_KIND_QST = 4,
    TILE_KIND_QST_BOXES = 5,
    TILE_KIND_FIG_TEXT = 6,
    TILE_KIND_FIG_TABLE = 7,
    TILE_KIND_FIG_BAR = 8,
    TILE_KIND_FIG_PIE = 9,
    TILE_KIND_FIG_BAR2 = 10,
    TILE_KIND_FIG_CMPGRP = 11,
    TILE_KIND_FIG_DATATBL = 12,
    TILE_KIND_FIG_TBLBAR = 13,
    TILE_KIND_FIG_LINE = 14,
    TILE_KIND_RPT_GRAPHIC = 15,
    TILE_KIND_SMALL = 16,
};

// Stored sizes of the sub-records.
enum : size_t {
    TILE_POS_SIZE = 20,
    TILE_RECT_SIZE = 16,
    TILE_OUTLINE_SIZE = 16,
    TILE_GRAPHIC_SIZE = 64,
    TILE_QHEAD_SIZE = 84,
    QTEXT_PARA_SIZE = 28,
    ANS_AREA_SIZE = 36,
    QST_TAIL_SIZE = 4,
    BOX_LAYOUT_SIZE = 52,
    FIG_TILE_SIZE = 56,
    TILE_ANCHOR_SIZE = 32,
    FIG_VALPART_SIZE = 12,
    FIG_CHARTPART_SIZE = 8,
    FIG_AXISPART_SIZE = 20,
    LINE_LIST_SIZE = 12,
    RPT_TABLE_SIZE = 16,
};

// Stored size of a record of kind 1-16; 0 for any other kind.
size_t Tile_RcdSize(int kind);
// Size of the in-memory struct of kind 1-16; 0 for any other kind.
size_t Tile_RcdMemSize(int kind);
// The kind held in byte 0 of a record (bits 0-5); 0 for a null record.
int Tile_RcdKind(const void* rcd);

// Where pagination placed the tile (20 bytes).
struct TILE_POS {
    int32_t page; // 0 in a new tile
    int32_t left, top, right, bottom;
};

// A rectangle of four 32-bit values (16 bytes).
struct TILE_RECT {
    int32_t left, top, right, bottom;
};

// Border, edge lines, background and content placement (16 bytes).
//  0 flags: bits 0-2 outline kind, 3-6 edge lines top/right/bottom/left,
//    7-10 line style, 11-12 horizontal and 13-14 vertical content alignment,
//    15 background drawn
//  2 inset, 4 line width, 6 reserved, 8 background colour, 12 line colour
struct TILE_OUTLINE {
    uint16_t flags;
    int16_t inset;
    int16_t lineWidth;
    uint16_t reserved6;
    uint32_t bgColour;
    uint32_t lineColour;
};

// Contents of a graphic (64 bytes).
//  0 reserved (24)   24 flags (bits 8-15 run-time)   26 height
// 28 picture width   30 picture height   32 angle (tenths of a degree)
// 34 picture sizing  36 text: block       40 left indent   42 first-line indent
// 44 computed left   46 computed first   48 text style     50 reserved
// 52 cache: run-time 56 cache: run-time  60 picture number 62 reserved
struct TILE_GRAPHIC {
    uint8_t reserved0[24];
    uint16_t flags;
    int16_t height;
    int16_t picWidth;
    int16_t picHeight;
    int16_t angle;
    uint16_t sizing;
    char* text;
    int16_t leftIndent;
    int16_t firstIndent;
    int16_t calcLeftIndent;
    int16_t calcFirstIndent;
    int16_t textStyle;
    uint16_t reserved50;
    void* cache52;
    void* cache56;
    int16_t picNum;
    uint16_t reserved62;
};

// Header of the question-like tiles, kinds 2-5 (84 bytes).
//  0 kind   1 reserved (3)   4 TILE_POS   24 contents rectangle
// 40 flags (bits 0-2 pending updates, 3-4 handles, 5 narrow, 6 low, 7 beside,
//    8 drawing layout, 9 New Page, 10 New Column, 11 New Section, 12 page top,
//    13-15 column)
// 42 second word (0-4 automatic type, 5-6 drawing choice, 7-8 run-time,
//    10-12 numbering level + 1)
// 44, 46, 48 outline numbers   50 column section   52 width   54 down from top
// 56 TILE_OUTLINE   72 cache: run-time   76 reserved   80 cache: run-time
struct TILE_QHEAD {
    uint8_t kind;
    uint8_t reserved1[3];
    TILE_POS pos;
    TILE_RECT contents;
    uint16_t flags;
    uint16_t flags2;
    int16_t outlineNum[3];
    int16_t section;
    int16_t width;
    int16_t downFromTop;
    TILE_OUTLINE outline;
    void* cache72;
    uint32_t reserved76;
    void* cache80;
};

// Question text paragraph (28 bytes).
//  0 justification   2 left indent   4 first-line indent   6 right indent
//  8, 10, 12 computed indents   14, 16 layout values   18 text style
// 20, 24 caches: run-time
struct QTEXT_PARA {
    uint16_t just;
    int16_t leftIndent;
    int16_t firstIndent;
    int16_t rightIndent;
    int16_t calcLeftIndent;
    int16_t calcFirstIndent;
    int16_t calcRightIndent;
    int16_t layoutA;
    int16_t layoutB;
    int16_t textStyle;
    void* cache20;
    void* cache24;
};

// Answer area (36 bytes).
//  0 flags (0-4 entry layout, 5 right of text, 6 tail, 7 box layout,
//    8-13 entry lines)   2 scale-label style   4 area rectangle
// 20 area size   22 indent   24 computed indent   26 answer width
// 28 answer height (32-bit)   32 box rectangle array: run-time
struct ANS_AREA {
    uint16_t flags;
    int16_t labelStyle;
    TILE_RECT rect;
    int16_t areaSize;
    int16_t indent;
    int16_t calcIndent;
    int16_t ansWidth;
    int32_t ansHeight;
    void* boxRects;
};

// Entry-width tail of a question tile (4 bytes): 0 entry width, 2 reserved.
struct QST_TAIL {
    int16_t entryWidth;
    uint16_t reserved2;
};

// Answer-box layout (52 bytes).
//  0 box step   2 first box offset   4 step used   6 reserved   8 entry width
// 10 layout value   12 text wrap array: run-time   16 flags (32-bit)
// 20, 22 layout values   24 layout value (32-bit)   28 reserved
// 32 box order list: block   36, 40 box bit sets: block
// 44 box list buffer: run-time   48 n/a place   49 Other place
// 50 no-answer place   51 reserved
struct BOX_LAYOUT {
    int16_t boxStep;
    int16_t firstBox;
    int16_t usedStep;
    uint16_t reserved6;
    int16_t entryWidth;
    int16_t layout10;
    void* textWrap;
    uint32_t flags;
    int16_t layout20;
    int16_t layout22;
    int32_t layout24;
    uint32_t reserved28;
    uint8_t* boxOrder;
    uint8_t* boxBits1;
    uint8_t* boxBits2;
    void* listBuf;
    uint8_t naPlace;
    uint8_t otherPlace;
    uint8_t noAnsPlace;
    uint8_t reserved51;
};

// The line that ties a page graphic to an in-line tile (32 bytes, a block of
// its own): 0 utility holder, 4 flag word, 8 line weight, the rest belongs to
// the page-graphic code and is carried unchanged.
struct TILE_ANCHOR {
    P_MORVELL_UTIL util;
    uint32_t flags;
    int16_t lineWeight;
    uint8_t rest[22];
};

// Page graphic, kind 1 (132 bytes).
//  0 kind   1 reserved (3)   4 TILE_POS   24 flags (0-2 updates, 5 narrow, 6 low,
//  7 height within four hot frames, 8-12 automatic type)   26 second flags
//  (0-4 run-time)   28 width   30 reserved   32 TILE_OUTLINE   48 TILE_GRAPHIC
// 112 painted rectangle   128 TILE_ANCHOR: block
struct TILE_PAGE_GRAPHIC {
    uint8_t kind;
    uint8_t reserved1[3];
    TILE_POS pos;
    uint16_t flags;
    uint16_t flags2;
    int16_t width;
    uint16_t reserved30;
    TILE_OUTLINE outline;
    TILE_GRAPHIC graphic;
    TILE_RECT painted;
    TILE_ANCHOR* anchor;
};

// Grid of questions, kind 2 (356 bytes). Every pointer of the grid part is
// cleared after a byte copy; the file code writes and rebinds those holding
// persistent grid data. The per-column arrays hold one entry per tile column.
struct TILE_GRID {
    TILE_QHEAD head;              // 0
    uint16_t gridWord;            // 84: bit 2 transposed, 3-5 and 6-8 levels, 13-15 run-time
    int16_t gridNum;              // 86
    int16_t rowCount;             // 88
    uint16_t reserved90;          // 90
    int16_t* rowList;             // 92
    void* p96;                    // 96
    int16_t colCount;             // 100
    uint16_t reserved102;         // 102
    int16_t* colList;             // 104
    void* p108;                   // 108
    void* p112;                   // 112
    ANS_AREA* colAnsAreas;        // 116
    QST_TAIL* colTails;           // 120
    BOX_LAYOUT* colBoxes;         // 124
    uint16_t reserved128;         // 128
    int16_t labelStyle;           // 130
    int16_t headStyle;            // 132
    int16_t size134;              // 134
    void* p136[11];               // 136-176; 140 and 144 the computed row indents
    int16_t scaleStyle;           // 180
    int16_t colHeadStyle;         // 182
    uint16_t gridFlags;           // 184
    uint16_t reserved186;         // 186
    void* p188[7];                // 188-212
    uint32_t reserved216;         // 216
    void* p220;                   // 220
    uint32_t reserved224;         // 224
    void* text228;                // 228: the grid's own text
    int16_t textLeftIndent;       // 232
    int16_t textFirstIndent;      // 234
    int16_t textCalcLeftIndent;   // 236
    int16_t textCalcFirstIndent;  // 238
    int16_t value240;             // 240
    uint16_t optionA;             // 242
    void* p244;                   // 244
    void* p248;                   // 248
    uint16_t reserved252;         // 252
    uint16_t optionB;             // 254
    int16_t extraLeftIndent;      // 256
    int16_t extraFirstIndent;     // 258
    int16_t extraCalcLeftIndent;  // 260
    int16_t extraCalcFirstIndent; // 262
    int16_t value264;             // 264
    uint16_t reserved266;         // 266
    void* p268;                   // 268
    int16_t extraBand;            // 272: height of the extra-question band
    uint8_t reserved274[4];       // 274: two band values of grid layout
    int16_t size278;              // 278
    uint16_t reserved280;         // 280
    int16_t size282;              // 282
    uint8_t reserved284[12];      // 284
    uint16_t boxStyle;            // 296: bits 0-3
    uint16_t reserved298;         // 298
    uint32_t lineColour;          // 300: the grid lines
    uint32_t tintColours[2];      // 304, 308: the two tints (boxStyle bit 4)
    uint16_t optionC;             // 312: option flags C
    int16_t value314;             // 314
    uint32_t reserved316;         // 316
    void* p320[7];                // 320-344; 332 the numbering array
    int16_t size348;              // 348
    uint16_t reserved350;         // 350
    int16_t qRowIndent;           // 352
    int16_t headRowIndent;        // 354
};

// In-line graphic of a questionnaire, kind 3 (148 bytes).
struct TILE_INLINE {
    TILE_QHEAD head;      // 0
    TILE_GRAPHIC graphic; // 84
};

// Question, kind 4 (156 bytes).
struct TILE_QST {
    TILE_QHEAD head;     // 0
    int16_t qstNum;      // 84
    uint16_t reserved86; // 86
    QTEXT_PARA para;     // 88
    ANS_AREA ans;        // 116
    QST_TAIL tail;       // 152
};

// Question with answer boxes, kind 5 (204 bytes).
struct TILE_QST_BOXES {
    TILE_QHEAD head;     // 0
    int16_t qstNum;      // 84
    uint16_t reserved86; // 86
    QTEXT_PARA para;     // 88
    ANS_AREA ans;        // 116
    BOX_LAYOUT box;      // 152
};

// Layout record of a figure tile for one report-on step (memory only). The
// report layout makes and fills it; the tile engine owns its blocks (the
// piece rectangles, the caption wrap, built caption, title wrap, built title
// and note wrap). stepKey -1 marks a spare record.
//  flags: 0-2 start column, 3-5 end column, 6 the figure spans pages or
//  columns, 7 placed at the top of a page, 8-10 column.
//  places: page code (page in bits 0-12, column in 13-15) in the low word,
//  the vertical offset from the figure's start (i16) in the high word.
//  noteCodes: 0 or a report-label number 1 to 42 each.
struct FIG_LAYOUT {
    int32_t stepKey;
    uint32_t flags;
    int32_t startPage;
    int32_t startX;
    int32_t startY;
    int16_t width;
    int16_t endPage;
    int32_t endBottom;
    int16_t problem;
    int16_t pieceCount;
    int32_t indentLeft; // indent block: left indent, then top offset
    int32_t indentTop;
    uint32_t bodyPlace;
    uint32_t notePlace;
    uint32_t captionPlace;
    int16_t outlineNum[3];
    int16_t leftIndent1; // indents handed to the caption's wrap, then the title's
    int16_t firstIndent1;
    int16_t leftIndent2;
    int16_t firstIndent2;
    void* pieceRects;
    void* captionWrap;
    void* builtCaption; // shown-text cache of the caption
    void* titleWrap;
    void* builtTitle; // shown-text cache of the title
    uint8_t noteCodes[8];
    void* noteWrap;
};

// Figure header of the report tiles, kinds 6-15 (56 bytes).
//  0 kind   1 reserved   2 figure number (0 none)   4 flag word A   8 flag word B
// 12 TILE_OUTLINE   28 section   30 width   32 down from top   34 figure indent
// 36 caption, 38 contents, 40 note, 42 title text style   44 break lists block
// 48 further block   52 FIG_LAYOUT array: run-time
// Flag word A (flags): 0-2 pending updates, 3-4 handles, 5 narrow, 6 low,
//  7 beside, 8 number on the title, 10 New Page, 11 New Column, 12 New
//  Section, 14 caption above, 15-16 caption justification, 18 no note line,
//  19-23 layout record count (run-time), 24-30 fill set, 31 run-time.
// Flag word B (flags2): 0-2 label orientation, 3-5 table line style, 6-8
//  percent, 9-11 statistic decimals, 12-16 automatic type, 17-18 count
//  decimals, 19-21 count, percent, statistic decimals chosen for the figure,
//  22-24 numbering level + 1, 25-27 question-number style, 28-31 run-time.
struct FIG_TILE {
    uint8_t kind;
    uint8_t reserved1;
    int16_t figNum;
    uint32_t flags;
    uint32_t flags2;
    TILE_OUTLINE outline;
    int16_t section;
    int16_t width;
    int16_t downFromTop;
    int16_t indent;
    int16_t captionStyle;
    int16_t textStyle;
    int16_t noteStyle;
    int16_t titleStyle;
    void* breakLists;
    void* extra;
    FIG_LAYOUT* layouts;
};

// Value-display part (12 bytes): 0 display flags (bit 0 show counts, 1 show
// percents, 2 percent under the count, 3 centred labels, 4-6 list columns),
// 4 second word (column cache count in bits 0-4, bits 25-31 persist),
// 8 column caches.
struct FIG_VALPART {
    uint32_t word0;
    uint32_t word1;
    void* entries;
};

// Chart part (8 bytes): 0 word (pie label placement 0-1, chart-label cache
// count 2-6), 4 chart-label caches.
struct FIG_CHARTPART {
    uint32_t word0;
    void* entries;
};

// Axis part (20 bytes): 0 axis flags (0-1 grid lines, 2 vertical, 3 high to
// low, 4-6 decimals, axis-label cache count 7-11), 4 tick-mark intervals
// (0 automatic), 6 axis length (-32767 automatic), 8 and 12 axis start and
// end (the empty number means automatic), 16 axis-label caches.
struct FIG_AXISPART {
    uint32_t word0;
    int16_t ticks;
    int16_t length;
    float start;
    float end;
    void* entries;
};

// The block count of a line list's flags and the grid count of a report
// table's: how many blocks the pointer holds, never kept by a reader.
enum : uint32_t {
    LINE_LIST_BLOCKS = 0x1Fu << 1,
    RPT_TABLE_GRIDS = 0x1Fu << 5,
};

// The line list of figures drawn as running text (12 bytes): 0 utility holder,
// 4 flag word (bit 0 mode, 1-5 block count, 6-7 kept when detaching),
// 8 block array.
struct LINE_LIST {
    P_MORVELL_UTIL util;
    uint32_t flags;
    void* blocks;
};

// The report table of figures drawn as tables (16 bytes): 0 utility holder,
// 4 flag word (0-3 figure type, 4 no shading, 5-9 grid count), 8 cell padding,
// 10 piece gap, 12 grid array.
struct RPT_TABLE {
    P_MORVELL_UTIL util;
    uint32_t flags;
    uint16_t padding;
    uint16_t gap;
    void* grids;
};

// Report figure "Text", kind 6 (88 bytes).
struct TILE_FIG_TEXT {
    FIG_TILE head;       // 0
    FIG_VALPART val;     // 56
    LINE_LIST lines;     // 68
    uint32_t word80;     // 80: bits 0-3 persist
    uint32_t reserved84; // 84
};

// Report figure "Table", kind 7 (80 bytes).
struct TILE_FIG_TABLE {
    FIG_TILE head;   // 0
    FIG_VALPART val; // 56
    uint32_t word68; // 68: bits 0-4 persist, entry count in 5-9
    int16_t value72; // 72
    int16_t value74; // 74
    void* entries;   // 76
};

// Report figure "Bar", kind 8 (108 bytes).
struct TILE_FIG_BAR {
    FIG_TILE head;        // 0
    FIG_VALPART val;      // 56
    FIG_CHARTPART chart;  // 68
    FIG_AXISPART axis;    // 76
    uint32_t word96;      // 96: bits 0-10, 16 persist, entry count in 11-15
    int16_t chartValue;   // 100
    uint16_t reserved102; // 102
    void* entries;        // 104
};

// Report figure "Pie", kind 9 (88 bytes).
struct TILE_FIG_PIE {
    FIG_TILE head;       // 0
    uint32_t word56;     // 56: bits 0-3 persist, entry count in 4-8
    FIG_VALPART val;     // 60
    FIG_CHARTPART chart; // 72
    int16_t field80;     // 80
    int16_t value82;     // 82
    void* entries;       // 84
};

// Report figure "Bar" of the second bar kind, kind 10 (108 bytes).
struct TILE_FIG_BAR2 {
    FIG_TILE head;        // 0
    uint32_t word56;      // 56: bits 0-7, 30-31 persist, entry count in 8-12
    FIG_VALPART val;      // 60
    FIG_CHARTPART chart;  // 72
    FIG_AXISPART axis;    // 80
    int16_t chartValue;   // 100
    uint16_t reserved102; // 102
    void* entries;        // 104
};

// Report figure "CmpGrp", kind 11 (116 bytes).
struct TILE_FIG_CMPGRP {
    FIG_TILE head;        // 0
    uint32_t word56;      // 56: bits 0-9, 31 persist, entry count in 10-14
    FIG_CHARTPART chart;  // 60
    FIG_AXISPART axis1;   // 68
    FIG_AXISPART axis2;   // 88
    int16_t chartValue;   // 108
    uint16_t reserved110; // 110
    void* entries;        // 112
};

// Report figure "DataTbl", kind 12 (120 bytes).
struct TILE_FIG_DATATBL {
    FIG_TILE head;          // 0
    RPT_TABLE table;        // 56
    uint32_t word72;        // 72: bits 0-14 persist
    uint16_t field76;       // 76
    int16_t dtValue[3];     // 78, 80, 82
    uint8_t reserved84[12]; // 84
    LINE_LIST lines;        // 96
    int16_t value108;       // 108
    int16_t value110;       // 110
    uint16_t field112;      // 112
    int16_t value114;       // 114
    int16_t value116;       // 116
    uint16_t reserved118;   // 118
};

// Report figure "TblBar", kind 13 (108 bytes).
struct TILE_FIG_TBLBAR {
    FIG_TILE head;       // 0
    RPT_TABLE table;     // 56
    FIG_VALPART val;     // 72
    uint32_t word84;     // 84: bits 0-3 persist
    uint32_t value88;    // 88
    uint32_t reserved92; // 92
    float number96;      // 96
    float number100;     // 100
    uint32_t value104;   // 104
};

// Report figure "Line", kind 14 (108 bytes).
struct TILE_FIG_LINE {
    FIG_TILE head;        // 0
    uint32_t word56;      // 56: bits 0-4 persist, entry count in 5-9
    FIG_VALPART val;      // 60
    FIG_CHARTPART chart;  // 72
    FIG_AXISPART axis;    // 80
    int16_t chartValue;   // 100
    uint16_t reserved102; // 102
    void* entries;        // 104
};

// In-line graphic of a report, kind 15 (120 bytes).
struct TILE_RPT_GRAPHIC {
    FIG_TILE head;        // 0
    TILE_GRAPHIC graphic; // 56
};

// Small cell tile of the cells control, kind 16 (24 bytes; memory only).
struct TILE_SMALL {
    uint8_t kind;        // 0
    uint8_t reserved1;   // 1
    uint16_t cell2;      // 2
    uint8_t cell4;       // 4
    uint8_t cell5;       // 5
    uint16_t flags;      // 6: bit 0 update, 1-2 handles, 3-5 options, 6-7 option
    uint32_t cell8;      // 8
    uint32_t reserved12; // 12
    char* text;          // 16
    void* block;         // 20
};

#pragma pack(pop)

// ---- Codecs -------------------------------------------------------------
// Each Encode writes exactly the record's stored size at out; each Decode reads
// exactly that many bytes from in. Pointer fields are written as 4 zero bytes
// and decoded as null; every other byte, reserved ones too, round-trips.

// The position's stored layout (tile records and the tile list's header
// hold it).
template <class IO> void Fields(IO& io, TILE_POS& p) {
    io.I32("page", p.page);
    io.I32("left", p.left);
    io.I32("top", p.top);
    io.I32("right", p.right);
    io.I32("bottom", p.bottom);
}

void Tile_EncodePos(const TILE_POS& r, uint8_t* out);
void Tile_DecodePos(const uint8_t* in, TILE_POS& r);
void Tile_EncodeOutline(const TILE_OUTLINE& r, uint8_t* out);
void Tile_DecodeOutline(const uint8_t* in, TILE_OUTLINE& r);
void Tile_EncodeGraphic(const TILE_GRAPHIC& r, uint8_t* out);
void Tile_DecodeGraphic(const uint8_t* in, TILE_GRAPHIC& r);
void Tile_EncodeQHead(const TILE_QHEAD& r, uint8_t* out);
void Tile_DecodeQHead(const uint8_t* in, TILE_QHEAD& r);
void Tile_EncodeTextPara(const QTEXT_PARA& r, uint8_t* out);
void Tile_DecodeTextPara(const uint8_t* in, QTEXT_PARA& r);
void Tile_EncodeAnsArea(const ANS_AREA& r, uint8_t* out);
void Tile_DecodeAnsArea(const uint8_t* in, ANS_AREA& r);
void Tile_EncodeQstTail(const QST_TAIL& r, uint8_t* out);
void Tile_DecodeQstTail(const uint8_t* in, QST_TAIL& r);
void Tile_EncodeBoxLayout(const BOX_LAYOUT& r, uint8_t* out);
void Tile_DecodeBoxLayout(const uint8_t* in, BOX_LAYOUT& r);
void Tile_EncodeRHead(const FIG_TILE& r, uint8_t* out);
void Tile_DecodeRHead(const uint8_t* in, FIG_TILE& r);
void Tile_EncodeAnchor(const TILE_ANCHOR& r, uint8_t* out);
void Tile_DecodeAnchor(const uint8_t* in, TILE_ANCHOR& r);
void Tile_EncodeLineList(const LINE_LIST& r, uint8_t* out);
void Tile_DecodeLineList(const uint8_t* in, LINE_LIST& r);
void Tile_EncodeRptTable(const RPT_TABLE& r, uint8_t* out);
void Tile_DecodeRptTable(const uint8_t* in, RPT_TABLE& r);

// A whole record of any kind: Encode writes Tile_RcdSize(kind) bytes and
// returns that size, or 0 when the record's kind is not 1-16 or out is smaller.
// Decode fills the in-memory record rcd (of at least Tile_RcdMemSize of the
// kind in in[0] bytes) and returns 0; 0xD005 when in[0] is no kind, 0xD011
// when size differs from the kind's stored size. It changes nothing on failure.
// A pointer stored as the mark that its block follows (a page graphic's
// anchor) is written as 1 when set; marks, when given, gets the marks read
// (bit 0 the record's first mark), the pointers being null.
size_t Tile_EncodeRcd(const void* rcd, uint8_t* out, size_t outSize);
int Tile_DecodeRcd(const uint8_t* in, size_t size, void* rcd, uint32_t* marks = nullptr);

// ---- Initialisers and freers ---------------------------------------------
// Initialisers zero-fill their record, then set the defaults of its kind.
// Freers release the sized heap blocks a record holds (the record itself is
// its owner's) and stop at the first failure, leaving the rest in place.
// Failures go to the error-status stack: 0xD003 for a null record, 0xD005 for
// a kind outside the initialiser's range.

void Tile_InitOutline(TILE_OUTLINE* o);
void Tile_InitGraphic(TILE_GRAPHIC* g);
void Tile_InitQHead(TILE_QHEAD* h, int kind);
void Tile_InitTextPara(QTEXT_PARA* p);
void Tile_InitAnsArea(ANS_AREA* a);
void Tile_InitQstTail(QST_TAIL* t);
void Tile_InitBoxLayout(BOX_LAYOUT* b);
void Tile_InitPageGraphic(TILE_PAGE_GRAPHIC* t);
void Tile_InitGrid(TILE_GRID* t);
void Tile_InitInlineGraphic(TILE_INLINE* t);
void Tile_InitQst(TILE_QST* t);
void Tile_InitQstBoxes(TILE_QST_BOXES* t);
void Tile_InitSmall(TILE_SMALL* t);

void Tile_FreeQHead(TILE_QHEAD* h);
void Tile_FreeGraphic(TILE_GRAPHIC* g);
void Tile_FreeTextPara(QTEXT_PARA* p);
void Tile_FreeAnsArea(ANS_AREA* a);
void Tile_FreeQstTail(QST_TAIL* t);
void Tile_FreeBoxLayout(BOX_LAYOUT* b);
void Tile_FreePageGraphic(TILE_PAGE_GRAPHIC* t);
void Tile_FreeGrid(TILE_GRID* t);
void Tile_FreeInlineGraphic(TILE_INLINE* t);
void Tile_FreeQst(TILE_QST* t);
void Tile_FreeQstBoxes(TILE_QST_BOXES* t);
void Tile_FreeSmall(TILE_SMALL* t);
