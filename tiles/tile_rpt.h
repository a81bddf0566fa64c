// Report tile records, kinds 6-15: defaults, the clear after a byte copy,
// duplicates, the release before a new layout and freeing.
//
// Besides its record a report tile owns the arrays its layout computes: the
// FIG_LAYOUT array (count in bits 19-23 of the header flags), the array
// of each value-display, chart and axis part, and the kind's own array. Their
// entries are memory only; each entry's blocks are owned with it. The count
// bits and array pointers are run-time; everything else persists.
#pragma once

#include <cstring>

#include "tiles/tile_rcd.h"

#pragma pack(push, 4)

// Run-time caches of a figure tile, one record per report-on step shown (at
// most 13); the first field of each is the step's key, -1 for a spare
// record. The accessors of the figure tile parts address the first record.
// The tile engine owns the blocks; the report layout gives the values their
// meaning.
struct FIG_COLCACHE { // value-display part: the column cache
    int32_t stepKey;
    int16_t pitch;  // width of one column slot, twips
    int16_t extent; // room for the column labels, twips
    void* wraps;    // column label wraps (TEXTWRAPARRAY)
    void* widths;   // 32-bit column widths
};
struct FIG_CHARTLBL { // chart part: the chart-label cache
    int32_t stepKey;
    uint32_t flags; // 0 label block stored, 1-7 label columns, 8-22 height
    void* wraps;
};
struct FIG_AXISLBL { // axis part: the axis-label cache
    int32_t stepKey;
    int32_t areaWidth; // label area beside the plot, twips
    int32_t areaHeight;
    int16_t breadth;  // plot breadth
    int16_t length;   // axis length
    int16_t colWidth; // bar label column width
    int16_t reserved18;
    void* titleWrap;    // axis title wrap (TEXTWRAP)
    void* catTitleWrap; // category title wrap (TEXTWRAP)
    void* wraps;        // category label wraps (TEXTWRAPARRAY)
    void* cutList;      // i16 count n, then n cut lengths
    int16_t intervals;
    uint8_t baseTick;
    uint8_t reserved39;
    float start; // the axis as laid out
    float end;
    uint32_t baseValue; // f32 bits
};
struct FIG_ROWCACHE { // kind 7: the row cache
    int32_t stepKey;
    int16_t width; // laid-out table width
    int16_t values[3];
    uint32_t reserved12;
    void* wraps; // row label wraps (TEXTWRAPARRAY)
    int16_t rowCount;
    int16_t reserved22;
    void* rows; // 16-byte row entries
};
struct FIG_BARDATA { // kind 8: the chart-data cache
    int32_t stepKey;
    int32_t width, height;
    int16_t rowCount;
    int16_t reserved14;
    void* rows; // 6-byte row entries
};
struct FIG_PIEDATA { // kind 9
    int32_t stepKey;
    int32_t width, height;
    int32_t originX, originY;
    int16_t diameter;
    uint8_t values22[22];
    int16_t cellCols, cellRows;
    void* cells; // 24-byte cells, row by row
    void* block52;
    int16_t rowCount;
    int16_t reserved58;
    void* rows;
};
struct FIG_STKDATA { // kind 10
    int32_t stepKey;
    float value;
    int32_t width, height;
    int16_t rowCount;
    int16_t reserved18;
    void* rows;
};
struct FIG_PLAINDATA { // kinds 11 and 14: no blocks
    int32_t stepKey;
    int32_t width, height;
};

// Row entries: 6 bytes in chart-data caches, 16 in table row caches.
enum : int { FIG_ROW_SIZE = 6, FIG_TBLROW_SIZE = 16, FIG_CELL_SIZE = 24 };

#pragma pack(pop)

// Pointer fields of the caches sit in 4-byte packed records: reached by
// address, they are read and written by bytes.
inline void* Tile_LoadPtr(const uint8_t* at) {
    void* p;
    std::memcpy(&p, at, sizeof p);
    return p;
}
inline void Tile_StorePtr(uint8_t* at, void* p) {
    std::memcpy(at, &p, sizeof p);
}

// The report-table records embedded in kinds 6, 12 and 13 belong to the
// figure drawing code, which installs its operations here at start-up; a
// missing one is reported (0xD013) by the record operation that needed it.
struct TILE_FIGTABLE_OPS {
    void (*tableInit)(RPT_TABLE* t, int type);
    void (*tableDetach)(RPT_TABLE* t);
    void (*tableCopy)(const RPT_TABLE* src, RPT_TABLE* dst, int deep);
    void (*tableFree)(RPT_TABLE* t);
    void (*linesInit)(LINE_LIST* l);
    void (*linesDetach)(LINE_LIST* l);
    void (*linesCopy)(const LINE_LIST* src, LINE_LIST* dst, int deep);
    void (*linesFree)(LINE_LIST* l);
};
// Installs the operations (copied; null clears them).
void Tile_SetFigTableOps(const TILE_FIGTABLE_OPS* ops);
const TILE_FIGTABLE_OPS& Tile_FigTableOps();

// Shared parts.
void Tile_InitAxisPart(FIG_AXISPART* a);
void Tile_ClearValPart(FIG_VALPART* v);
void Tile_ClearChartPart(FIG_CHARTPART* c);
void Tile_ClearAxisPart(FIG_AXISPART* a);
void Tile_ClearRHead(FIG_TILE* h);

// Defaults of a new report record of kind 6-15: the record is zero-filled,
// then given its header (Tile_InitRHead) and the kind's parts and values.
void Tile_InitRHead(FIG_TILE* h, int kind);
void Tile_RptDefaults(void* rcd, int kind);

// After a byte copy: every pointer of the parts is nulled and the count bits
// are cleared; the report-table records are detached.
void Tile_RptClear(void* rcd);

// Deep copy of a report record into target (same memory size). Without full
// the target has no computed parts (counts 0); with full it gets its own copy
// of every computed array and block. 0xD003 null source, 0xD005 null target.
void Tile_RptDuplicate(const void* source, void* target, int full);

// Releases the blocks of the first entry of the kind's arrays before a new
// layout; 0xD011 when the layout array or a shared part is empty.
void Tile_RptResetLayout(void* rcd);

// Releases everything the record owns (not the record).
void Tile_RptFree(void* rcd);
