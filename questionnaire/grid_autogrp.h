// The automatic report question groups of grids and the grid repair of
// every project open.
//
// Every column of a grid is tied to one question group of the report model
// (report/qgroup.h) that the program keeps by itself: its items are the
// questions of the column, one per row, its name comes from the grid's name
// and the column heading, and it carries the grid's number. The grid keeps
// the group numbers in its automatic-groups block, one i16 per column
// (0 none).
//
// Errors report under module 0x03; every operation stops at a pending
// error.
#pragma once

#include <cstdint>

struct GRID_RCD;
struct QST_STORE;

// The group of column c (from 1); 0 without a block or outside the columns.
int Grid_GetColAutoGroup(const GRID_RCD* g, int column);
// Makes the missing automatic groups of grid n's columns (quietly appended
// to the project's group list); with force the existing ones are rebuilt in
// place as well. 0xD003 without a store, 0xD001 for a number that names no
// slot, 0xD011 for a block shorter than the columns.
int Grid_SyncAutoGroups(QST_STORE* s, int grid, int force);
// The same without force for every grid in use; stops at an error.
int Grid_SyncAllAutoGroups(QST_STORE* s);
// 1 when some question of the row, the column or the whole matrix is
// answered by a form (the project's store); 0 for a null grid or an index
// outside it.
int Grid_RowHasAnswers(const GRID_RCD* g, int row);
int Grid_ColHasAnswers(const GRID_RCD* g, int column);
int Grid_HasAnswers(const GRID_RCD* g);
// For every group 1 to 2000 (entry group - 1) the grid and column whose
// automatic-groups block names it and whose number the group carries (0
// none). The number of groups the project holds.
constexpr int kGridGroupMap = 2000;
int Grid_MapAutoGroups(QST_STORE* s, int16_t* gridOf, int16_t* colOf);
// One repair of a question that two places show (a tile and a grid cell, or
// two cells: the cell gets a copy with a new unique identifier) or of a grid
// that has an empty cell and no tile (it goes). 1 when it changed something.
int Grid_FixSharedQsts(QST_STORE* s);
// The check of every project open: shared questions, grids without tiles,
// automatic groups and column tables out of step, column scales and report
// labels. It tells the user in a "File Open" box what it repaired or
// adjusted and then returns -1; 0 when nothing needed it.
int Grid_RepairAll(QST_STORE* s);
