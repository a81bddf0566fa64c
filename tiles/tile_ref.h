// The tile reference: the value through which every tile is read and changed.
//
// A caller keeps a TILE_REF on its stack. It points to one tile record and to
// each of its sub-records by kind; a property the kind lacks is a null
// pointer. A reference from Tile_GetRef borrows a list's record and may be
// dropped without a call; one from Tile_NewRef or Tile_BindNewRef owns its
// record until Tile_FreeSubRcds frees it or a list insertion takes it over.
#pragma once

#include <cstdint>

#include "tiles/tile_list.h"
#include "tiles/tile_rcd.h"
#include "tiles/tile_rpt.h"

struct QST_STORE;
struct GRID_RCD;

// Kept by the grid tile walk (questionnaire/grid_tile.h); zero whenever a
// reference is filled.
struct TILE_GRID_WALK {
    int16_t row; // current tile row and column, 0-based
    int16_t col;
    int32_t pos[3]; // page, current column's left, current row's top (twips)
    // Bits 0 and 1 restart the rows, the columns (a pasted grid tile asks for
    // both); 2-5 first and last column, first and last row.
    uint16_t flags;
};

// Kind word: bits 0-5 kind, bit 6 valid, bits 16-31 the 1-based list index.
constexpr uint32_t TILE_REF_VALID = 0x40;

struct TILE_REF {
    P_MORVELL_UTIL util;
    uint32_t kindWord;
    int16_t docNum;
    TILE_LIST* list;
    QST_STORE* store; // kinds 2-5
    TILE_GRID* grid;
    TILE_INLINE* inl;
    TILE_QST* qst;
    TILE_QST_BOXES* qstBoxes;
    TILE_QHEAD* qhead; // kinds 2-5
    QTEXT_PARA* para;  // kinds 4, 5
    ANS_AREA* ans;     // kinds 4, 5
    QST_TAIL* tail;    // kind 4
    BOX_LAYOUT* box;   // kind 5
    GRID_RCD* gridRcd; // kind 2: the grid the tile shows
    TILE_FIG_TEXT* figText;
    TILE_FIG_TABLE* figTable;
    TILE_FIG_BAR* figBar;
    TILE_FIG_PIE* figPie;
    TILE_FIG_BAR2* figBar2;
    TILE_FIG_CMPGRP* figCmpGrp;
    TILE_FIG_DATATBL* figDataTbl;
    TILE_FIG_TBLBAR* figTblBar;
    TILE_FIG_LINE* figLine;
    TILE_RPT_GRAPHIC* rptGraphic;
    FIG_TILE* rhead;          // kinds 6-15
    FIG_VALPART* valPart;     // kinds 6-10, 13, 14
    FIG_CHARTPART* chartPart; // kinds 8-11, 14
    FIG_AXISPART* axisPart;   // kinds 8, 10, 14
    LINE_LIST* lineList;      // kinds 6, 12
    RPT_TABLE* rptTable;      // kinds 12, 13
    TILE_PAGE_GRAPHIC* pageGraphic;
    TILE_GRAPHIC* graphic; // kinds 1, 3, 15
    TILE_SMALL* small;
    void* owned; // the record this reference allocated or was handed
    TILE_GRID_WALK walk;
};

TILE_REF* Tile_GetRef(TILE_LIST* list, TILE_REF* result, int n, QST_STORE* store);
void Tile_NewRef(TILE_REF* ref, int kind, int init, void* doc, QST_STORE* store);
void Tile_BindRef(TILE_REF* ref, void* rcd, int init, void* doc, QST_STORE* store);
int Tile_BindNewRef(TILE_REF* ref, int kind, void* rcd);
void Tile_ClearRef(TILE_REF* ref, int freeOwned);
void Tile_FreeSubRcds(TILE_REF* ref);
int Tile_GetKindAt(const TILE_LIST* list, int n);
int Tile_GetKind(const TILE_REF* ref);
int Tile_GetQstNum(const TILE_REF* ref);
// The record a reference points to (null for an invalid one).
void* Tile_RefRcd(const TILE_REF* ref);
