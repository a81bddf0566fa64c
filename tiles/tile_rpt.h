// Report tile records, kinds 6-15: defaults, the clear after a byte copy,
// duplicates, the release before a new layout and freeing.
//
// Besides its record a report tile owns the arrays its layout computes: the
// FIG_TILE_LAYOUT array (count in bits 19-23 of the header flags), the array
// of each value-display, chart and axis part, and the kind's own array. Their
// entries are memory only; each entry's blocks are owned with it. The count
// bits and array pointers are run-time; everything else persists.
#pragma once

#include "tiles/tile_rcd.h"

#pragma pack(push, 4)

// Entries of the computed arrays (memory only; the report layout gives the
// values their meaning, the tile engine owns the blocks).
struct FIG_VAL_ENTRY { // value-display part
    uint32_t value0;
    uint32_t value4;
    void* block8;
    void* block12;
};
struct FIG_CHART_ENTRY { // chart part
    uint32_t value0;
    uint32_t value4;
    void* block8;
};
struct FIG_AXIS_ENTRY { // axis part
    uint8_t values0[20];
    void* block20;
    void* block24;
    void* block28;
    void* block32;
    uint8_t values36[16];
};
struct FIG_TABLE_ENTRY { // kind 7
    uint8_t values0[16];
    void* block16;
    uint32_t value20;
    void* block24;
};
struct FIG_BAR_ENTRY { // kind 8
    uint8_t values0[16];
    void* block16;
};
struct FIG_PIE_ENTRY { // kind 9
    uint8_t values0[48];
    void* block48;
    void* block52;
    uint32_t value56;
    void* block60;
};
struct FIG_BAR2_ENTRY { // kind 10
    uint8_t values0[20];
    void* block20;
};
struct FIG_PLAIN_ENTRY { // kinds 11 and 14: no blocks
    uint8_t values0[12];
};

#pragma pack(pop)

// The report-table records embedded in kinds 6, 12 and 13 belong to the
// figure drawing code, which installs its operations here once; until then
// the tile engine uses plain ones that initialise, detach, copy and free the
// records themselves (the detach and init as that code documents them: the
// table keeps its type nibble, the line list its flag bits 0 and 6-31).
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
// Installs the operations (null restores the plain ones).
void Tile_SetFigTableOps(const TILE_FIGTABLE_OPS* ops);

// Shared parts.
void Tile_InitAxisPart(FIG_AXISPART* a);
void Tile_ClearValPart(FIG_VALPART* v);
void Tile_ClearChartPart(FIG_CHARTPART* c);
void Tile_ClearAxisPart(FIG_AXISPART* a);
void Tile_ClearRHead(TILE_RHEAD* h);

// Defaults of a new report record of kind 6-15: the record is zero-filled,
// then given its header (Tile_InitRHead) and the kind's parts and values.
void Tile_InitRHead(TILE_RHEAD* h, int kind);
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
