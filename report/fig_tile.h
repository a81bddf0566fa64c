// The figure parts of report tiles (kinds 6 to 15): the settings a figure
// tile carries for its appearance on a page, its layout record and the
// run-time caches the report layout fills, read and changed only through a
// bound TILE_REF.
//
// Every accessor does nothing while an error is pending (a getter then gives
// 0); a null reference is (source, 0xD003); a reference without the part,
// record or cache the accessor needs is (source, 0xD011), except where a
// fallback is named below (given without an error to figure tiles that lack
// the part); a value outside its range is (source, 0xD005) and changes
// nothing. Bit-field setters store the value's low bits and leave the rest
// of the word; block setters free the block the field held (null clears it).
// Axis accessors take an axis number a: kinds 8, 10 and 14 have one axis
// whatever a is; kind 11 uses its vertical axis for a = 1, else axis 0.
// The caches always mean their first record (the current report-on step).
#pragma once

#include <cstdint>

#include "tiles/tile_ref.h"

struct DOCUMENT;
struct TEXTWRAP;
struct TEXTWRAPARRAY;

// ---- Header: figure number, caption, note, styles, decimals ----
int Fig_GetTileFigNum(const TILE_REF* ref);
// 0 to the figure count of the project's list (only 0 without a list).
void Fig_SetTileFigNum(TILE_REF* ref, int n);
int Fig_GetCaptionBits15(const TILE_REF* ref); // caption justification 0-3
void Fig_SetCaptionJustify(TILE_REF* ref, int v);
int Fig_GetCaptionBit14(const TILE_REF* ref); // caption above the figure
void Fig_SetCaptionAbove(TILE_REF* ref, int on);
int Fig_GetNoNote(const TILE_REF* ref);
void Fig_SetNoNote(TILE_REF* ref, int on);
int Fig_GetOptBits0(const TILE_REF* ref); // label orientation
void Fig_SetOptBits0(TILE_REF* ref, int v);
int Fig_GetOptBits3(const TILE_REF* ref); // table line style
void Fig_SetOptBits3(TILE_REF* ref, int v);
int Fig_GetOptBits6(const TILE_REF* ref);    // percent decimals
int Fig_GetOptBits9(const TILE_REF* ref);    // statistic decimals
int Fig_GetOptBits17(const TILE_REF* ref);   // count decimals
int Fig_GetTileValue34(const TILE_REF* ref); // figure indent
void Fig_SetTileValue34(TILE_REF* ref, int v);
// Text styles: 1 to the number of the project's text styles (0 while the
// project holds no style list).
int Fig_StyleCount();
int Fig_GetCaptionStyle1(const TILE_REF* ref);
void Fig_SetCaptionStyle1(TILE_REF* ref, int style);
int Fig_GetTextStyle(const TILE_REF* ref);
void Fig_SetTextStyle(TILE_REF* ref, int style);
int Fig_GetNoteStyle(const TILE_REF* ref);
void Fig_SetNoteStyle(TILE_REF* ref, int style);
int Fig_GetTitleStyle(const TILE_REF* ref);
void Fig_SetTitleStyle(TILE_REF* ref, int style);
// The question-number style (flag word B bits 25-27) and the text options of
// Text figures (kind 6: bit 0, bit 1 report names, bits 2-3 joined answers).
int Fig_GetQstNumStyle(const TILE_REF* ref);
void Fig_SetQstNumStyle(TILE_REF* ref, int v);
int Fig_GetTextOpts(const TILE_REF* ref);
void Fig_SetTextOpts(TILE_REF* ref, int v);
int Fig_GetK6Columns(const TILE_REF* ref); // preferred frequency columns
void Fig_SetK6Columns(TILE_REF* ref, int v);

// Decimals of flag word B from the report settings of doc, where the tile
// has not chosen its own: count decimals from the settings, else nonWhole;
// percent decimals from the settings, else 1 up to 2000 forms, else 2;
// statistic decimals from the settings, else 2 up to 2000 forms, else 3.
void Fig_ApplyDecimalDefaults(TILE_REF* ref, const DOCUMENT* doc, int nonWhole, int formCount);

// ---- Break lists: column breaks, 0, row breaks, 0 ----
// The value at *cursor (the first field of the caller's record, from 0), and
// the cursor moves on; 0 ends a run. With second set a cursor of 0 first
// skips the first run. 0 without a block.
int Fig_NextListValue(const TILE_REF* ref, int32_t* cursor, int second);
int Fig_IsInValueList(const TILE_REF* ref, int n, int second);
// Copies a heap block holding both runs with their zeros (anything else is
// 0xD005); null frees the tile's block.
void Fig_SetBreakLists(TILE_REF* ref, const void* block);

// ---- The layout record ----
int Fig_GetTileProblem(const TILE_REF* ref);
void Fig_SetTileProblem(TILE_REF* ref, int code);
void Fig_SetLayoutWidth(TILE_REF* ref, int v);
void Fig_SetEndPage(TILE_REF* ref, int v);
void Fig_SetEndBottom(TILE_REF* ref, int v);
void Fig_SetEndColumn(TILE_REF* ref, int v);
void Fig_SetStartColumn(TILE_REF* ref, int v);
void Fig_SetLayoutBit6(TILE_REF* ref, int on);
int32_t* Fig_GetLayoutBlock(const TILE_REF* ref); // left indent, top offset
uint32_t* Fig_GetBodyPlace(const TILE_REF* ref);
uint32_t* Fig_GetNotePlace(const TILE_REF* ref);
uint32_t* Fig_GetCaptionPlace(const TILE_REF* ref);
TEXTWRAP* Fig_GetCaptionWrap(const TILE_REF* ref);
TEXTWRAP* Fig_GetTitleWrap(const TILE_REF* ref);
TEXTWRAP* Fig_GetNoteWrap(const TILE_REF* ref);
void Fig_SetCaptionWrap(TILE_REF* ref, TEXTWRAP* wrap);
void Fig_SetTitleWrap(TILE_REF* ref, TEXTWRAP* wrap);
void Fig_SetNoteWrap(TILE_REF* ref, TEXTWRAP* wrap);
uint8_t* Fig_GetNoteCodes(const TILE_REF* ref);
void Fig_ClearNoteCodes(TILE_REF* ref);
// Below 1 frees the rectangles, else n rectangles of 16 bytes; n is the
// piece count either way. The layout record, null after a failure.
void* Fig_SizePieces(TILE_REF* ref, int n);

// ---- Value display (else 0 for figure kinds without it) ----
int Fig_GetShowCounts(const TILE_REF* ref);
void Fig_SetShowCounts(TILE_REF* ref, int on);
int Fig_GetShowPcts(const TILE_REF* ref);
void Fig_SetShowPcts(TILE_REF* ref, int on);
int Fig_GetPctBelow(const TILE_REF* ref);
void Fig_SetPctBelow(TILE_REF* ref, int on);
int Fig_GetCentreLabels(const TILE_REF* ref);
void Fig_SetCentreLabels(TILE_REF* ref, int on);
int Fig_GetListColumns(const TILE_REF* ref);
void Fig_SetListColumns(TILE_REF* ref, int v);

// ---- Column cache ----
int Fig_GetValDispValue(const TILE_REF* ref); // column pitch
void Fig_SetValDispValue(TILE_REF* ref, int v);
int Fig_GetValDispValue2(const TILE_REF* ref); // label extent
void Fig_SetValDispValue2(TILE_REF* ref, int v);
TEXTWRAPARRAY* Fig_GetColWraps(const TILE_REF* ref);
// 0, or problem 65 when the wraps cannot grow.
int Fig_NewColWraps(TILE_REF* ref, int n);
int Fig_AddColWrap(TILE_REF* ref, const TEXTWRAP* wrap);
void Fig_CutColWraps(TILE_REF* ref, int n);
void Fig_EnsureColWidths(TILE_REF* ref, int n);
void Fig_TrimColCache(TILE_REF* ref, int widths, int rows);
int Fig_ResetColCache(TILE_REF* ref, int n);
int32_t* Fig_GetColWidths(const TILE_REF* ref);

// ---- Row entries (kind 7 row cache, kinds 8-10 chart-data cache) ----
uint8_t* Fig_GetRowEntry(const TILE_REF* ref, int n);
int Fig_GetRowCount(const TILE_REF* ref);
int Fig_GetRowCapacity(const TILE_REF* ref);
void Fig_SetRowCount(TILE_REF* ref, int n);
int Fig_NextRowEntry(const TILE_REF* ref, int* cursor, int* last);
int Fig_GetRowEntryByte(const TILE_REF* ref, int n);
void Fig_SetRowEntryByte(TILE_REF* ref, int n, int v);
int Fig_GetRowEntryBit8(const TILE_REF* ref, int n);
void Fig_SetRowEntryBit8(TILE_REF* ref, int n, int on);
int Fig_GetRowEntryBit9(const TILE_REF* ref, int n);
void Fig_SetRowEntryBit9(TILE_REF* ref, int n, int on);
int Fig_GetRowEntryValue(const TILE_REF* ref, int n);
void Fig_SetRowEntryValue(TILE_REF* ref, int n, int v);
int Fig_GetRowEntryHeight(const TILE_REF* ref, int n);
void Fig_SetRowEntryHeight(TILE_REF* ref, int n, int v);
int Fig_GetTblRowVal6(const TILE_REF* ref, int n);
void Fig_SetTblRowVal6(TILE_REF* ref, int n, int v);
int Fig_GetK7RowValue(const TILE_REF* ref, int n);
void Fig_SetK7RowValue(TILE_REF* ref, int n, int v);
int Fig_GetTblRowVal10(const TILE_REF* ref, int n);
void Fig_SetTblRowVal10(TILE_REF* ref, int n, int v);
int Fig_GetTblRowVal12(const TILE_REF* ref, int n);
void Fig_SetTblRowVal12(TILE_REF* ref, int n, int v);
int Fig_GetTblRowVal14(const TILE_REF* ref, int n);
void Fig_SetTblRowVal14(TILE_REF* ref, int n, int v);
void Fig_ClearRows(TILE_REF* ref);
void Fig_SizeRows(TILE_REF* ref, int count, int capacity);
void Fig_MoveRows(TILE_REF* ref, int to, int from);

// ---- Table row cache (kind 7) ----
int Fig_GetTblLayWidth(const TILE_REF* ref);
void Fig_SetTblLayWidth(TILE_REF* ref, int v);
int Fig_GetTblRowsVal1(const TILE_REF* ref);
void Fig_SetTblRowsVal1(TILE_REF* ref, int v);
int Fig_GetK7RowTblValue(const TILE_REF* ref);
void Fig_SetK7RowTblValue(TILE_REF* ref, int v);
int Fig_GetTblRowsVal3(const TILE_REF* ref);
void Fig_SetTblRowsVal3(TILE_REF* ref, int v);
TEXTWRAPARRAY* Fig_GetRowWraps(const TILE_REF* ref);
// 0, or problem 66 when the wraps cannot grow.
int Fig_NewRowWraps(TILE_REF* ref, int n);
int Fig_AddRowWrap(TILE_REF* ref, const TEXTWRAP* wrap);
void Fig_CutRowWraps(TILE_REF* ref, int n);
void Fig_FreeRowWraps(TILE_REF* ref);

// ---- Table, bar and chart options ----
int Fig_GetK7Bit0(const TILE_REF* ref); // differences, tables (else 0)
int Fig_GetK8Bit0(const TILE_REF* ref); // differences, bars or tables
void Fig_SetDiffs(TILE_REF* ref, int on);
int Fig_GetK7Bit1(const TILE_REF* ref); // statistics as columns
void Fig_SetK7Bit1(TILE_REF* ref, int on);
int Fig_GetK7Bit2(const TILE_REF* ref); // percents below counts
void Fig_SetK7Bit2(TILE_REF* ref, int on);
int Fig_GetK7Bit3(const TILE_REF* ref); // lines between all cells
void Fig_SetK7Bit3(TILE_REF* ref, int on);
void Fig_SetK7Bit4(TILE_REF* ref, int on);
int Fig_GetK7Value72(const TILE_REF* ref); // left-label width, else -32767
void Fig_SetK7Value72(TILE_REF* ref, int v);
int Fig_GetK7Value74(const TILE_REF* ref); // column width, else -32767
void Fig_SetK7Value74(TILE_REF* ref, int v);
int Fig_GetK8Bit1(const TILE_REF* ref);
void Fig_SetK8Bit1(TILE_REF* ref, int on);
int Fig_GetK8Bit16(const TILE_REF* ref);
void Fig_SetK8Bit16(TILE_REF* ref, int on);
int Fig_GetChartOpt1(const TILE_REF* ref); // 3D (line graphs: 1)
void Fig_SetChartOpt1(TILE_REF* ref, int on);
int Fig_GetChartOpt2(const TILE_REF* ref); // vertical
void Fig_SetChartOpt2(TILE_REF* ref, int on);
void Fig_SetChartDepth(TILE_REF* ref, int on);
int Fig_GetChartCounts(const TILE_REF* ref);
void Fig_SetChartCounts(TILE_REF* ref, int on);
int Fig_GetChartValues(const TILE_REF* ref);
void Fig_SetChartValues(TILE_REF* ref, int on);
int Fig_GetChartOpt5(const TILE_REF* ref); // label placement
void Fig_SetChartOpt5(TILE_REF* ref, int v);
int Fig_GetChartOpt6(const TILE_REF* ref); // preferred label lines
void Fig_SetChartOpt6(TILE_REF* ref, int v);
int Fig_GetChartValue(const TILE_REF* ref); // axis indent
void Fig_SetChartValue(TILE_REF* ref, int v);
int Fig_GetChartBits0(const TILE_REF* ref);
void Fig_SetChartBits0(TILE_REF* ref, int v);
int Fig_GetK11Bit3(const TILE_REF* ref);
void Fig_SetK11Bit3(TILE_REF* ref, int on);

// ---- Chart-label and chart-data caches ----
int Fig_IsChartFlag0(const TILE_REF* ref);
int Fig_GetChartValue8(const TILE_REF* ref);
void Fig_SetChartValue8(TILE_REF* ref, int v);
int Fig_GetChartValue1(const TILE_REF* ref);
void Fig_SetChartValue1(TILE_REF* ref, int v);
TEXTWRAPARRAY* Fig_GetChartWraps(const TILE_REF* ref);
// 1 on success, 0 on failure.
int Fig_NewChartWraps(TILE_REF* ref, int n);
int Fig_AddChartWrap(TILE_REF* ref, const TEXTWRAP* wrap);
int32_t* Fig_GetChartPartData(const TILE_REF* ref); // width, height
void Fig_SetChartSize(TILE_REF* ref, int width, int height);
float Fig_GetStkDataFloat(const TILE_REF* ref);
void Fig_SetStkDataFloat(TILE_REF* ref, float v);

// ---- Axis parts ----
float Fig_GetAxisFloat1(const TILE_REF* ref, int a);
void Fig_SetAxisFloat1(TILE_REF* ref, int a, float v);
float Fig_GetAxisFloat2(const TILE_REF* ref, int a);
void Fig_SetAxisFloat2(TILE_REF* ref, int a, float v);
int Fig_GetAxisInt(const TILE_REF* ref, int a);
void Fig_SetAxisInt(TILE_REF* ref, int a, int v);
int Fig_GetAxisShort(const TILE_REF* ref, int a);
void Fig_SetAxisShort(TILE_REF* ref, int a, int v);
int Fig_GetAxisBits0(const TILE_REF* ref, int a);
void Fig_SetAxisBits0(TILE_REF* ref, int a, int v);
int Fig_GetAxisBit2(const TILE_REF* ref, int a);
void Fig_SetAxisBit2(TILE_REF* ref, int a, int on);
int Fig_GetAxisBit3(const TILE_REF* ref, int a);
void Fig_SetAxisBit3(TILE_REF* ref, int a, int on);
int Fig_GetAxisBits4(const TILE_REF* ref, int a);
void Fig_SetAxisBits4(TILE_REF* ref, int a, int v);

// ---- Axis-label caches ----
int32_t* Fig_GetAxisLblData(const TILE_REF* ref, int a); // label area
int Fig_GetAxisLblShort12(const TILE_REF* ref, int a);
void Fig_SetAxisLblShort12(TILE_REF* ref, int a, int v);
int Fig_GetAxisLblShort14(const TILE_REF* ref, int a);
void Fig_SetAxisLblShort14(TILE_REF* ref, int a, int v);
int Fig_GetAxisLblShort16(const TILE_REF* ref, int a);
void Fig_SetAxisLblShort16(TILE_REF* ref, int a, int v);
TEXTWRAP* Fig_GetAxisLblBlock1(const TILE_REF* ref, int a);
void Fig_SetAxisLblBlock1(TILE_REF* ref, int a, TEXTWRAP* wrap);
TEXTWRAP* Fig_GetAxisLblBlock2(const TILE_REF* ref, int a);
void Fig_SetAxisLblBlock2(TILE_REF* ref, int a, TEXTWRAP* wrap);
TEXTWRAPARRAY* Fig_GetAxisLblWraps(const TILE_REF* ref, int a);
// 0, or problem 66 when the wraps cannot grow.
int Fig_NewAxisLblWraps(TILE_REF* ref, int a, int n);
int Fig_AddAxisLblWrap(TILE_REF* ref, int a, const TEXTWRAP* wrap);
void Fig_FreeAxisLblWraps(TILE_REF* ref, int a);
void Fig_TrimAxisLblWraps(TILE_REF* ref, int a);
// The label cut list of the axis (kind 11: axis 0): element i of n.
int Fig_GetAxisLblListValue(const TILE_REF* ref, int i);
void Fig_SetAxisLblListValue(TILE_REF* ref, int i, int n, int value);
int Fig_GetAxisLblShort36(const TILE_REF* ref, int a);
void Fig_SetAxisLblShort36(TILE_REF* ref, int a, int v);
int Fig_GetAxisLblShort38(const TILE_REF* ref, int a);
void Fig_SetAxisLblByte38(TILE_REF* ref, int a, int v);
float Fig_GetAxisLblFloat1(const TILE_REF* ref, int a);
void Fig_SetAxisLblFloat1(TILE_REF* ref, int a, float v);
float Fig_GetAxisLblFloat2(const TILE_REF* ref, int a);
void Fig_SetAxisLblFloat2(TILE_REF* ref, int a, float v);
void Fig_SetAxisLblValue48(TILE_REF* ref, int a, uint32_t bits);

// ---- Pie charts ----
uint16_t* Fig_GetK9Block80(const TILE_REF* ref); // exploded wedges
int Fig_GetK9Value82(const TILE_REF* ref);       // diameter, else -32767
void Fig_SetK9Value82(TILE_REF* ref, int v);
int Fig_GetK9Bit1(const TILE_REF* ref);
void Fig_SetK9Bit1(TILE_REF* ref, int on);
int Fig_GetK9Bit2(const TILE_REF* ref);
void Fig_SetK9Bit2(TILE_REF* ref, int on);
uint8_t* Fig_GetK9Cell(const TILE_REF* ref, int a, int b);
void Fig_SetPieDiameterUsed(TILE_REF* ref, int v);
void Fig_SetPieOrigin(TILE_REF* ref, int x, int y);
// The pie geometry record (the first chart-data cache of kind 9), else
// 0xD011.
struct FIG_PIEDATA* Fig_GetPieData(const TILE_REF* ref);

// ---- Data tables, report-table records, Table + Bar ----
int Fig_GetK12OptBit(const TILE_REF* ref, int n); // sort key n descending
void Fig_SetK12OptBit(TILE_REF* ref, int n, int on);
int Fig_GetK12Value(const TILE_REF* ref, int n); // sort key n
void Fig_SetK12Value(TILE_REF* ref, int n, int v);
void Fig_SetK12FormSel(TILE_REF* ref, int formSel);
void Fig_SetK12Range(TILE_REF* ref, int32_t first, int32_t last);
// The form choice: the filter form select (0 none) and the range (0 0 none).
void Fig_GetK12Choice(const TILE_REF* ref, int* formSel, int32_t* first, int32_t* last);
void* Fig_GetPartBlockA(const TILE_REF* ref); // report-table grid record
void* Fig_GetPartBlockB(const TILE_REF* ref); // report-table layout record
int Fig_GetK13Range(const TILE_REF* ref, float* left, float* right);
void Fig_SetK13Range(TILE_REF* ref, float left, float right);
