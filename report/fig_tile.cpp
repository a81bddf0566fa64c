// The figure parts of report tiles.
//
// Most accessors are one field each: the table kFields says where the field
// lives in each kind (a part of the record, the layout record or the first
// record of a cache), how wide it is, what a setter accepts, what a tile
// lacking it reads as, and the source codes. Get/Set walk the table; the
// named functions only pick their row. Operations on blocks, wraps and the
// row entry block are written out below the table.
#include "report/fig_tile.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "project/docview.h"
#include "project/project.h"
#include "report/figure.h"
#include "report/rpt_util.h"
#include "tiles/tile_rpt.h"
#include "tiles/txsty.h"
#include "tiles/txsty_mgr.h"
#include "util/textwrap.h"

using namespace rptutil;

namespace {

// ---- Where a field lives ----

enum Base : uint8_t {
    B_REC,       // the record of the place's kind
    B_VAL,       // value-display part
    B_CHART,     // chart part
    B_AXIS,      // axis part a
    B_LAYOUT,    // first layout record
    B_COLC,      // first column cache
    B_CHARTLBL,  // first chart-label cache
    B_CHARTDATA, // first chart-data cache of the place's kind
    B_AXISLBL,   // first axis-label cache of axis a
    B_ROWC,      // first row cache (kind 7)
};
// T_BITS has to stay the first value, because a zeroed Place then reads as a bit field of width 0,
// which Locate takes as the end of a row. T_F32 goes through GetF and SetF, since Load and Store
// have no case for it.
enum Type : uint8_t { T_BITS, T_I16, T_I32, T_F32, T_U8, T_CONST };

// One candidate location of a field. The offset counts bytes from the record that the base leads
// to, and the kind is compared with the tile's own kind before the base is looked up.
struct Place {
    uint8_t kind; // 0: any figure tile that has the base
    uint8_t base;
    uint8_t type;
    uint8_t shift; // T_BITS: the field's bits in the 32-bit word
    uint8_t width;
    int32_t off; // T_CONST: the value read
};

// What Set accepts, checked before anything is written. R_ANY lets each value through, and Store
// then keeps just as many low bits as the field has, so 2 written to a one-bit option clears it.
enum Range : uint8_t {
    R_ANY,
    R_GE0,
    R_GE1,
    R_AUTO_GE0, // -32767 or 0 and more
    R_AUTO_GE1,
    R_0_3,
    R_0_7,
    R_0_255,
    R_FIGNUM,
    R_STYLE,
};

// A source code of 0 marks a direction that has no accessor. The places are tried in order and the
// first that fits the tile wins. The fallback serves getters alone: a setter on a tile that lacks
// the field reports 0xD011 even when the getter would answer with the fallback.
struct Field {
    uint16_t getSrc, setSrc;
    uint8_t range;
    bool hasFallback;
    int32_t fallback;
    Place places[5];
};

// The marker value for an automatic measure. The R_AUTO ranges accept it beside the ordinary
// numbers, and three kind-specific fields also read as it on tiles of other kinds. It fits an
// int16_t, so the T_I16 fields can hold it.
constexpr int16_t kAuto = -32767;

#define OFF(T, m) int32_t(offsetof(T, m))
// Header fields use kind 0, so they match a tile of whatever kind as long as it has a record.
// Their offsets are taken in FIG_TILE, which relies on that header standing at the start of each
// kind's record.
#define HDR(m)                                                                                     \
    Place {                                                                                        \
        0, B_REC, T_I16, 0, 0, OFF(FIG_TILE, m)                                                    \
    }
#define HBITS(m, s, w)                                                                             \
    Place {                                                                                        \
        0, B_REC, T_BITS, s, w, OFF(FIG_TILE, m)                                                   \
    }
// The kind has to be the one whose record type is T. The offset is applied to the raw record
// address, so a wrong pairing would reach into another field without any type error.
#define KBITS(k, T, m, s, w)                                                                       \
    Place {                                                                                        \
        k, B_REC, T_BITS, s, w, OFF(T, m)                                                          \
    }
#define KI16(k, T, m)                                                                              \
    Place {                                                                                        \
        k, B_REC, T_I16, 0, 0, OFF(T, m)                                                           \
    }
// Parts and caches carry kind 0 because BaseOf already decides whether the tile has them. A
// missing part gives a null base, and Locate then goes on to the next place.
#define PBITS(b, T, m, s, w)                                                                       \
    Place {                                                                                        \
        0, b, T_BITS, s, w, OFF(T, m)                                                              \
    }
#define PTYPE(b, ty, T, m)                                                                         \
    Place {                                                                                        \
        0, b, ty, 0, 0, OFF(T, m)                                                                  \
    }
// Carries its value in the offset member and has no storage behind it. Getters return the value,
// while SetAt refuses to write it.
#define CONST(k, v)                                                                                \
    Place {                                                                                        \
        k, B_REC, T_CONST, 0, 0, v                                                                 \
    }

// The values index kFields directly, so a new field needs its name here and its row there at the
// same position.
enum FieldId {
    F_FIGNUM,
    F_CAPJUST,
    F_CAPABOVE,
    F_NONOTE,
    F_ORIENT,
    F_LINESTYLE,
    F_PCTDEC,
    F_STATDEC,
    F_COUNTDEC,
    F_INDENT,
    F_CAPSTYLE,
    F_TEXTSTYLE,
    F_NOTESTYLE,
    F_TITLESTYLE,
    F_QSTNUMSTYLE,
    F_TEXTOPTS,
    F_K6COLUMNS,
    F_PROBLEM,
    F_LAYWIDTH,
    F_ENDPAGE,
    F_ENDBOTTOM,
    F_ENDCOL,
    F_STARTCOL,
    F_LAYBIT6,
    F_SHOWCOUNTS,
    F_SHOWPCTS,
    F_PCTBELOW,
    F_CENTRE,
    F_LISTCOLS,
    F_PITCH,
    F_EXTENT,
    F_TBLWIDTH,
    F_TBLVAL1,
    F_TBLVAL2,
    F_TBLVAL3,
    F_K7BIT0,
    F_K8BIT0,
    F_DIFFS,
    F_K7BIT1,
    F_K7BIT2,
    F_K7BIT3,
    F_K7BIT4,
    F_K7V72,
    F_K7V74,
    F_K8BIT1,
    F_K8BIT16,
    F_CHART3D,
    F_CHARTVERT,
    F_CHARTDEPTH,
    F_CHARTCOUNTS,
    F_CHARTVALUES,
    F_CHARTOPT5,
    F_CHARTOPT6,
    F_AXISINDENT,
    F_CHARTBITS0,
    F_K11BIT3,
    F_LBLHEIGHT,
    F_LBLCOLS,
    F_STKFLOAT,
    F_AXSTART,
    F_AXEND,
    F_AXTICKS,
    F_AXLEN,
    F_AXGRID,
    F_AXVERT,
    F_AXHILO,
    F_AXDEC,
    F_AL_BREADTH,
    F_AL_LENGTH,
    F_AL_COLW,
    F_AL_INTERVALS,
    F_AL_BASETICK,
    F_AL_START,
    F_AL_END,
    F_AL_BASE,
    F_K9DIAM,
    F_K9BIT1,
    F_K9BIT2,
    F_PIEDIAM,
};

using TF = TILE_FIG_TABLE;
using TB = TILE_FIG_BAR;
using TP = TILE_FIG_PIE;
using TS = TILE_FIG_BAR2;
using TC = TILE_FIG_CMPGRP;
using TL = TILE_FIG_LINE;

// One row per field, in FieldId order.
const Field kFields[] = {
    {0x3E14, 0x3E81, R_FIGNUM, false, 0, {Place{0, B_REC, T_I16, 0, 0, OFF(FIG_TILE, figNum)}}},
    {0x3E1A, 0x3E89, R_GE0, false, 0, {HBITS(flags, 15, 2)}},
    {0x3E27, 0x3E97, R_ANY, false, 0, {HBITS(flags, 14, 1)}},
    {0x3E28, 0x3E98, R_ANY, false, 0, {HBITS(flags, 18, 1)}},
    {0x3E29, 0x3E99, R_GE0, false, 0, {HBITS(flags2, 0, 3)}},
    {0x3E2A, 0x3E9A, R_GE0, false, 0, {HBITS(flags2, 3, 3)}},
    {0x3E25, 0, R_ANY, false, 0, {HBITS(flags2, 6, 3)}},
    {0x3E26, 0, R_ANY, false, 0, {HBITS(flags2, 9, 3)}},
    {0x39CD, 0, R_ANY, false, 0, {HBITS(flags2, 17, 2)}},
    {0x3E1B, 0x3E8A, R_AUTO_GE0, false, 0, {HDR(indent)}},
    {0x3E1C, 0x3E8B, R_STYLE, false, 0, {HDR(captionStyle)}},
    {0x3E1D, 0x3E8C, R_STYLE, false, 0, {HDR(textStyle)}},
    {0x3E1E, 0x3E8D, R_STYLE, false, 0, {HDR(noteStyle)}},
    {0x3E1F, 0x3E8E, R_STYLE, false, 0, {HDR(titleStyle)}},
    {0x3E20, 0x3E90, R_0_7, false, 0, {HBITS(flags2, 25, 3)}},
    {0x3E30, 0x3EA0, R_GE0, false, 0, {KBITS(6, TILE_FIG_TEXT, word80, 0, 4)}},
    {0x3E40,
     0x3EB0,
     R_GE0,
     false,
     0,
     {Place{6, B_REC, T_I16, 0, 0, OFF(TILE_FIG_TEXT, reserved84) + 2}}},
    {0x3E15, 0x3E85, R_ANY, false, 0, {PTYPE(B_LAYOUT, T_I16, FIG_LAYOUT, problem)}},
    {0x3926, 0x3E82, R_GE1, false, 0, {PTYPE(B_LAYOUT, T_I16, FIG_LAYOUT, width)}},
    {0x3923, 0x3E83, R_GE1, false, 0, {PTYPE(B_LAYOUT, T_I16, FIG_LAYOUT, endPage)}},
    {0x3924, 0x3E84, R_GE1, false, 0, {PTYPE(B_LAYOUT, T_I32, FIG_LAYOUT, endBottom)}},
    {0x391F, 0x3E87, R_GE1, false, 0, {PBITS(B_LAYOUT, FIG_LAYOUT, flags, 3, 3)}},
    {0x3921, 0x3E88, R_GE1, false, 0, {PBITS(B_LAYOUT, FIG_LAYOUT, flags, 0, 3)}},
    {0x3925, 0x3E96, R_ANY, false, 0, {PBITS(B_LAYOUT, FIG_LAYOUT, flags, 6, 1)}},
    {0x3E2C, 0x3E9C, R_ANY, true, 0, {PBITS(B_VAL, FIG_VALPART, word0, 0, 1)}},
    {0x3E2D, 0x3E9D, R_ANY, true, 0, {PBITS(B_VAL, FIG_VALPART, word0, 1, 1)}},
    {0x3E2E, 0x3E9E, R_ANY, true, 0, {PBITS(B_VAL, FIG_VALPART, word0, 2, 1)}},
    {0x3E2F, 0x3E9F, R_ANY, true, 0, {PBITS(B_VAL, FIG_VALPART, word0, 3, 1)}},
    {0x3E2B, 0x3E9B, R_GE0, true, 0, {PBITS(B_VAL, FIG_VALPART, word0, 4, 3)}},
    {0x3E31, 0x3EA1, R_GE0, false, 0, {PTYPE(B_COLC, T_I16, FIG_COLCACHE, pitch)}},
    {0x3E32, 0x3EA2, R_GE0, false, 0, {PTYPE(B_COLC, T_I16, FIG_COLCACHE, extent)}},
    {0x3E64, 0x3ED2, R_GE0, false, 0, {PTYPE(B_ROWC, T_I16, FIG_ROWCACHE, width)}},
    {0x3E66, 0x3ED4, R_GE0, false, 0, {PTYPE(B_ROWC, T_I16, FIG_ROWCACHE, values[0])}},
    {0x3E65, 0x3ED3, R_GE0, false, 0, {PTYPE(B_ROWC, T_I16, FIG_ROWCACHE, values[1])}},
    {0x3E67, 0x3ED5, R_GE0, false, 0, {PTYPE(B_ROWC, T_I16, FIG_ROWCACHE, values[2])}},
    {0x3E5C, 0, R_ANY, true, 0, {KBITS(7, TF, word68, 0, 1)}},
    {0x3E69, 0, R_ANY, false, 0, {KBITS(8, TB, word96, 0, 1), KBITS(7, TF, word68, 0, 1)}},
    {0, 0x3EC9, R_ANY, false, 0, {KBITS(7, TF, word68, 0, 1), KBITS(8, TB, word96, 0, 1)}},
    {0x3E5D,
     0x3ECB,
     R_ANY,
     true,
     0,
     {KBITS(7, TF, word68, 1, 1), KBITS(13, TILE_FIG_TBLBAR, word84, 2, 1)}},
    {0x3E5E,
     0x3ECC,
     R_ANY,
     true,
     0,
     {KBITS(7, TF, word68, 2, 1), KBITS(13, TILE_FIG_TBLBAR, word84, 3, 1)}},
    {0x3E5F, 0x3ECD, R_ANY, true, 0, {KBITS(7, TF, word68, 3, 1)}},
    {0, 0x3ECA, R_ANY, false, 0, {KBITS(7, TF, word68, 4, 1)}},
    {0x3E63, 0x3ED1, R_ANY, true, kAuto, {KI16(7, TF, value72)}},
    {0x3E61, 0x3ECE, R_ANY, true, kAuto, {KI16(7, TF, value74)}},
    {0x3E6A, 0x3EDA, R_ANY, true, 0, {KBITS(8, TB, word96, 1, 1)}},
    {0x39D1, 0x39D2, R_ANY, false, 0, {KBITS(8, TB, word96, 16, 1)}},
    {0x3E6B,
     0x3EDB,
     R_ANY,
     false,
     0,
     {KBITS(8, TB, word96, 2, 1), KBITS(9, TP, word56, 0, 1), KBITS(10, TS, word56, 0, 1),
      KBITS(11, TC, word56, 0, 1), CONST(14, 1)}},
    {0x3E6C,
     0x3EDC,
     R_ANY,
     false,
     0,
     {KBITS(8, TB, word96, 3, 1), KBITS(10, TS, word56, 1, 1), KBITS(11, TC, word56, 1, 1),
      KBITS(14, TL, word56, 0, 1)}},
    {0,
     0x3EDD,
     R_ANY,
     false,
     0,
     {KBITS(8, TB, word96, 4, 1), KBITS(10, TS, word56, 2, 1), KBITS(11, TC, word56, 2, 1)}},
    {0x3E6E,
     0x3EDE,
     R_ANY,
     false,
     0,
     {KBITS(8, TB, word96, 5, 1), KBITS(10, TS, word56, 3, 1), KBITS(11, TC, word56, 4, 1),
      CONST(14, 0)}},
    {0x3E6F,
     0x3EDF,
     R_ANY,
     false,
     0,
     {KBITS(8, TB, word96, 6, 1), KBITS(11, TC, word56, 5, 1), CONST(10, 0), CONST(14, 0)}},
    {0x3E71,
     0x3EE1,
     R_ANY,
     false,
     0,
     {KBITS(8, TB, word96, 7, 2), KBITS(10, TS, word56, 4, 2), KBITS(11, TC, word56, 6, 2),
      KBITS(14, TL, word56, 1, 2)}},
    {0x3E72,
     0x3EE2,
     R_ANY,
     false,
     0,
     {KBITS(8, TB, word96, 9, 2), KBITS(10, TS, word56, 6, 2), KBITS(11, TC, word56, 8, 2),
      KBITS(14, TL, word56, 3, 2)}},
    {0x3E74,
     0x3EE4,
     R_ANY,
     false,
     0,
     {KI16(8, TB, chartValue), KI16(10, TS, chartValue), KI16(11, TC, chartValue),
      KI16(14, TL, chartValue)}},
    {0x3E45, 0x3EBA, R_GE0, false, 0, {PBITS(B_CHART, FIG_CHARTPART, word0, 0, 2)}},
    {0x3E7C, 0x39C6, R_ANY, true, 0, {KBITS(11, TC, word56, 3, 1)}},
    {0x3EF3, 0x3EF2, R_GE0, false, 0, {PBITS(B_CHARTLBL, FIG_CHARTLBL, flags, 8, 15)}},
    {0x3E44, 0x3EB9, R_GE0, false, 0, {PBITS(B_CHARTLBL, FIG_CHARTLBL, flags, 1, 7)}},
    {0x3E73,
     0x3EE3,
     R_ANY,
     false,
     0,
     {Place{10, B_CHARTDATA, T_F32, 0, 0, OFF(FIG_STKDATA, value)}}},
    {0x3E47, 0x3EBD, R_ANY, false, 0, {PTYPE(B_AXIS, T_F32, FIG_AXISPART, start)}},
    {0x3E48, 0x3EBE, R_ANY, false, 0, {PTYPE(B_AXIS, T_F32, FIG_AXISPART, end)}},
    {0x3E49, 0x3EBF, R_GE0, false, 0, {PTYPE(B_AXIS, T_I16, FIG_AXISPART, ticks)}},
    {0x3E4A, 0x3EC1, R_AUTO_GE0, false, 0, {PTYPE(B_AXIS, T_I16, FIG_AXISPART, length)}},
    {0x3E58, 0x3ECD, R_0_3, false, 0, {PBITS(B_AXIS, FIG_AXISPART, word0, 0, 2)}},
    {0x3E51, 0x3EC8, R_ANY, false, 0, {PBITS(B_AXIS, FIG_AXISPART, word0, 2, 1)}},
    {0x3E4F, 0x3EC7, R_ANY, false, 0, {PBITS(B_AXIS, FIG_AXISPART, word0, 3, 1)}},
    {0x3E52, 0x3EC9, R_0_7, false, 0, {PBITS(B_AXIS, FIG_AXISPART, word0, 4, 3)}},
    {0x3E55, 0x3ECB, R_GE0, false, 0, {PTYPE(B_AXISLBL, T_I16, FIG_AXISLBL, breadth)}},
    {0x3E56, 0x3EC6, R_GE0, false, 0, {PTYPE(B_AXISLBL, T_I16, FIG_AXISLBL, length)}},
    {0x3E57, 0x3ECC, R_GE0, false, 0, {PTYPE(B_AXISLBL, T_I16, FIG_AXISLBL, colWidth)}},
    {0x3E4D, 0x3EC4, R_GE0, false, 0, {PTYPE(B_AXISLBL, T_I16, FIG_AXISLBL, intervals)}},
    {0x3E4E, 0x3EC5, R_0_255, false, 0, {PTYPE(B_AXISLBL, T_U8, FIG_AXISLBL, baseTick)}},
    {0x3E4B, 0x3EC2, R_ANY, false, 0, {PTYPE(B_AXISLBL, T_F32, FIG_AXISLBL, start)}},
    {0x3E4C, 0x3EC3, R_ANY, false, 0, {PTYPE(B_AXISLBL, T_F32, FIG_AXISLBL, end)}},
    {0, 0x3ECA, R_ANY, false, 0, {PTYPE(B_AXISLBL, T_I32, FIG_AXISLBL, baseValue)}},
    {0x3E77, 0x3EE7, R_AUTO_GE1, true, kAuto, {KI16(9, TP, value82)}},
    {0x3E79, 0x3EEB, R_ANY, false, 0, {KBITS(9, TP, word56, 1, 1)}},
    {0x3E7A, 0x3EEC, R_ANY, false, 0, {KBITS(9, TP, word56, 2, 1)}},
    {0, 0x3EE8, R_GE1, false, 0, {Place{9, B_CHARTDATA, T_I16, 0, 0, OFF(FIG_PIEDATA, diameter)}}},
};
// Checks the number of rows but not their order. Two swapped rows would still compile and make
// accessors work on each other's fields, so keep both lists in step by hand.
static_assert(sizeof kFields / sizeof kFields[0] == F_PIEDIAM + 1, "one row per field");

// ---- Reaching the parts ----

int KindOf(const TILE_REF* r) {
    // The kind is the low six bits of the header field. A reference without a record gives 0,
    // which no kind-specific place matches, since their kinds are all above 0.
    return r->rhead ? int(r->rhead->kind & 0x3F) : 0;
}

// The live records of a run-time array: its pointer and count field.
uint8_t* FirstOf(void* arr, int count) {
    // A null array and a count of zero give the same null, so callers need one test for "there is
    // no first record".
    return arr && count > 0 ? static_cast<uint8_t*>(arr) : nullptr;
}

// A tile with its own axis part has one axis, and the axis number is then ignored. Otherwise the
// two axes inside the kind 11 record are used: 1 selects axis2, and any other number selects
// axis1.
FIG_AXISPART* AxisOf(const TILE_REF* r, int a) {
    if (r->axisPart) return r->axisPart;
    if (r->figCmpGrp) return a == 1 ? &r->figCmpGrp->axis2 : &r->figCmpGrp->axis1;
    return nullptr;
}

// Each kind keeps its cache count as five bits at a different position in its option word. For
// kind 10 the count starts at bit 8, so a word of 0x0100 means one cache. The record types differ
// by kind, so a caller must know the kind before it casts the result.
uint8_t* ChartDataOf(const TILE_REF* r) {
    switch (KindOf(r)) {
    case 8:
        return r->figBar ? FirstOf(r->figBar->entries, int(r->figBar->word96 >> 11) & 0x1F)
                         : nullptr;
    case 9:
        return r->figPie ? FirstOf(r->figPie->entries, int(r->figPie->word56 >> 4) & 0x1F)
                         : nullptr;
    case 10:
        return r->figBar2 ? FirstOf(r->figBar2->entries, int(r->figBar2->word56 >> 8) & 0x1F)
                          : nullptr;
    case 11:
        return r->figCmpGrp ? FirstOf(r->figCmpGrp->entries, int(r->figCmpGrp->word56 >> 10) & 0x1F)
                            : nullptr;
    case 14:
        return r->figLine ? FirstOf(r->figLine->entries, int(r->figLine->word56 >> 5) & 0x1F)
                          : nullptr;
    default:
        return nullptr;
    }
}

// Turns a base code into the address of the record that holds the field. Null means the tile lacks
// that part or its cache is empty. Nothing is reported here, which lets Locate and RowsOf probe
// without raising an error.
uint8_t* BaseOf(const TILE_REF* r, int base, int a) {
    if (!r->rhead) return nullptr;
    switch (base) {
    case B_REC:
        return reinterpret_cast<uint8_t*>(r->rhead);
    case B_VAL:
        return reinterpret_cast<uint8_t*>(r->valPart);
    case B_CHART:
        return reinterpret_cast<uint8_t*>(r->chartPart);
    case B_AXIS:
        return reinterpret_cast<uint8_t*>(AxisOf(r, a));
    case B_LAYOUT:
        // The layout count is not looked at: a non-null layouts pointer is taken to hold at least
        // one record.
        return FirstOf(r->rhead->layouts, r->rhead->layouts ? 1 : 0);
    case B_COLC:
        return r->valPart ? FirstOf(r->valPart->entries, int(r->valPart->word1 & 0x1F)) : nullptr;
    case B_CHARTLBL:
        return r->chartPart ? FirstOf(r->chartPart->entries, int(r->chartPart->word0 >> 2) & 0x1F)
                            : nullptr;
    case B_CHARTDATA:
        return ChartDataOf(r);
    case B_AXISLBL: {
        FIG_AXISPART* ax = AxisOf(r, a);
        return ax ? FirstOf(ax->entries, int(ax->word0 >> 7) & 0x1F) : nullptr;
    }
    case B_ROWC:
        return r->figTable ? FirstOf(r->figTable->entries, int(r->figTable->word68 >> 5) & 0x1F)
                           : nullptr;
    default:
        return nullptr;
    }
}

// The place of a field for the reference's tile, or null.
const Place* Locate(const Field& f, const TILE_REF* r, int a, uint8_t** at) {
    // Example: F_CHART3D on a kind 10 tile passes over the slots for kinds 8 and 9 and stops at
    // bit 0 of word56. On a kind 14 tile it reaches the constant 1 and leaves the address null. On
    // a kind 7 tile no slot fits and the result is null.
    int kind = KindOf(r);
    for (const Place& p : f.places) {
        // Slots that a row leaves out are zero-initialised, which makes them T_BITS of width 0. A
        // real bit field must therefore have a width of at least 1.
        if (p.type == T_BITS && p.width == 0) break; // the row's unused slots
        if (p.kind && p.kind != kind) continue;
        // Must come before BaseOf, because a constant has no address and its offset member is a
        // value, not a distance.
        if (p.type == T_CONST) {
            *at = nullptr;
            return &p;
        }
        uint8_t* b = BaseOf(r, p.base, a);
        // A missing part is no failure yet, as a later slot of the row may still fit.
        if (!b) continue;
        *at = b + p.off;
        return &p;
    }
    return nullptr;
}

// Fields are copied with memcpy because the address is a plain byte address. This avoids relying
// on alignment or on the type the memory was declared with.
int32_t Load(const Place& p, const uint8_t* at) {
    switch (p.type) {
    case T_BITS: {
        uint32_t w;
        std::memcpy(&w, at, 4);
        // Example: shift 15, width 2 and a word of 0x00010000 give 2 after the shift, and the mask
        // 3 keeps 2. The widest field in the table has 15 bits, so the mask shift stays well below
        // 32.
        return int32_t((w >> p.shift) & ((1u << p.width) - 1));
    }
    case T_I16: {
        int16_t v;
        std::memcpy(&v, at, 2);
        // The value is sign-extended, so a stored 0x8001 comes back as -32767 and still equals
        // kAuto.
        return v;
    }
    case T_I32: {
        int32_t v;
        std::memcpy(&v, at, 4);
        return v;
    }
    case T_U8:
        return *at;
    // The address is null for a constant and must not be touched.
    case T_CONST:
        return p.off;
    default:
        return 0;
    }
}

// Writes one field and leaves the rest of its word alone. The range has been checked by Set, and
// constants have been turned away by SetAt.
void Store(const Place& p, uint8_t* at, int32_t v) {
    switch (p.type) {
    case T_BITS: {
        uint32_t w;
        std::memcpy(&w, at, 4);
        uint32_t mask = ((1u << p.width) - 1) << p.shift;
        // Example: shift 3, width 3 and value 5 give the mask 0x38 and the bits 0x28. The other 29
        // bits keep their state, which matters because many options share one word.
        w = (w & ~mask) | ((uint32_t(v) << p.shift) & mask);
        std::memcpy(at, &w, 4);
        break;
    }
    case T_I16: {
        int16_t s = int16_t(v);
        std::memcpy(at, &s, 2);
        break;
    }
    case T_I32:
        std::memcpy(at, &v, 4);
        break;
    case T_U8:
        *at = uint8_t(v);
        break;
    default:
        break;
    }
}

// Two limits are live rather than fixed: figure numbers run from 0 to the current count of the
// project's figure list, and styles from 1 to Fig_StyleCount. With no style list that count is 0,
// so no style number is accepted.
bool InRange(int range, int32_t v) {
    switch (range) {
    case R_GE0:
        return v >= 0;
    case R_GE1:
        return v >= 1;
    case R_AUTO_GE0:
        return v == kAuto || v >= 0;
    case R_AUTO_GE1:
        return v == kAuto || v >= 1;
    case R_0_3:
        return v >= 0 && v <= 3;
    case R_0_7:
        return v >= 0 && v <= 7;
    case R_0_255:
        return v >= 0 && v <= 255;
    case R_FIGNUM:
        return v >= 0 && v <= Fig_Count(Fig_ProjectList());
    case R_STYLE:
        return v >= 1 && v <= Fig_StyleCount();
    default:
        return true;
    }
}

// The common entry: false (nothing to do) while an error is pending or for
// a null reference.
bool Enter(MORVELL_UTIL* u, const TILE_REF* r, uint16_t src) {
    // The pending check comes first, so a null reference is reported only when no earlier error is
    // waiting.
    if (Refuse(u, src)) return false;
    if (!r) return Report(u, src, 0xD003), false;
    return true;
}

// Reads an integer or bit field. A result of 0 can be a real value or the sign of an error, so the
// two can be told apart only by the error state.
int32_t Get(const TILE_REF* r, FieldId id, int a = 0) {
    MORVELL_UTIL* u = U();
    const Field& f = kFields[id];
    if (!Enter(u, r, f.getSrc)) return 0;
    uint8_t* at = nullptr;
    const Place* p = Locate(f, r, a, &at);
    if (!p) {
        // Example: F_K7V72 on a kind 8 tile gives -32767 and F_SHOWCOUNTS on a tile without a
        // value part gives 0, both without an error. A reference with no record does not get the
        // fallback and reports 0xD011.
        if (f.hasFallback && r->rhead) return f.fallback;
        return Report(u, f.getSrc, 0xD011), 0;
    }
    return Load(*p, at);
}

// Takes T_F32 fields only, since it copies four raw bytes without looking at the place's type. It
// ignores the fallback, which none of the float rows has.
float GetF(const TILE_REF* r, FieldId id, int a = 0) {
    MORVELL_UTIL* u = U();
    const Field& f = kFields[id];
    if (!Enter(u, r, f.getSrc)) return 0;
    uint8_t* at = nullptr;
    const Place* p = Locate(f, r, a, &at);
    if (!p || !at) return Report(u, f.getSrc, 0xD011), 0.0f;
    float v;
    std::memcpy(&v, at, 4);
    return v;
}

// The field's place for a setter, or null after the report.
uint8_t* SetAt(TILE_REF* r, FieldId id, int a, const Place** place) {
    // Finds where a setter may write. The caller's place is filled in only on success, so a null
    // return means there is nothing to use and the refusal has already been dealt with.
    MORVELL_UTIL* u = U();
    const Field& f = kFields[id];
    if (!Enter(u, r, f.setSrc)) return nullptr;
    uint8_t* at = nullptr;
    const Place* p = Locate(f, r, a, &at);
    // A constant can be read but not changed. Switching off F_CHART3D on a kind 14 tile ends here,
    // although the getter answers 1.
    if (!p || p->type == T_CONST) return Report(u, f.setSrc, 0xD011), nullptr;
    *place = p;
    return at;
}

// The place is looked up before the value is checked. A tile without the field therefore reports
// 0xD011 even if the value is bad as well, and a bad value leaves the field unchanged.
void Set(TILE_REF* r, FieldId id, int32_t v, int a = 0) {
    const Place* p = nullptr;
    uint8_t* at = SetAt(r, id, a, &p);
    if (!at) return;
    if (!InRange(kFields[id].range, v)) return Report(U(), kFields[id].setSrc, 0xD005);
    Store(*p, at, v);
}

// No range check is made; the float rows of the table are all R_ANY.
void SetF(TILE_REF* r, FieldId id, float v, int a = 0) {
    const Place* p = nullptr;
    uint8_t* at = SetAt(r, id, a, &p);
    if (at) std::memcpy(at, &v, 4);
}

// ---- Blocks of the caches and the layout record ----

constexpr auto LoadPtr = Tile_LoadPtr;
constexpr auto StorePtr = Tile_StorePtr;

// The address of a pointer field at off within the first record of base,
// or null after (src, 0xD003 / 0xD011).
uint8_t* BlockField(const TILE_REF* r, int base, int off, uint16_t src, int a = 0) {
    // The counterpart of Locate for fields outside the table. Callers can simply return on null,
    // as the error has been handled here. An offset of 0 yields the record itself, which
    // Fig_SizePieces uses.
    MORVELL_UTIL* u = U();
    if (!Enter(u, r, src)) return nullptr;
    uint8_t* b = BaseOf(r, base, a);
    if (!b) return Report(u, src, 0xD011), nullptr;
    return b + off;
}

// Returns the pointer held in the tile, not a copy, so the tile still owns the block. Null means
// either an error or an empty field. A later SetBlock on the same field frees what was returned.
template <class T> T* GetBlock(const TILE_REF* r, int base, int off, uint16_t src, int a = 0) {
    uint8_t* at = BlockField(r, base, off, src, a);
    return at ? static_cast<T*>(LoadPtr(at)) : nullptr;
}

// The tile takes over the new block without copying it. The block must not be the one already in
// the field, since the old one is freed first. If freeing leaves an error, the new block is not
// stored and remains with the caller.
void SetBlock(TILE_REF* r, int base, int off, uint16_t src, void* block, int a = 0) {
    uint8_t* at = BlockField(r, base, off, src, a);
    if (!at) return;
    MORVELL_UTIL* u = U();
    // The result of FreeBlk replaces the pointer at once, so the early return below cannot leave
    // the freed block's address in the field.
    StorePtr(at, FreeBlk(u, LoadPtr(at)));
    if (Leave(u, src)) return;
    StorePtr(at, block);
}

// Gives the address of a field inside the record, so the caller writes straight into the tile with
// no range check. The address holds only as long as the record stays where it is.
template <class T> T* FieldAddr(const TILE_REF* r, int base, int off, uint16_t src, int a = 0) {
    return reinterpret_cast<T*>(BlockField(r, base, off, src, a));
}

// ---- Wrap arrays ----

// Makes an array of n slots in the pointer field at (freeing what it held
// when fresh is set): true, false when it cannot be made within its limit.
bool NewWraps(uint8_t* at, int n, bool fresh) {
    // Failure is returned and not reported for a count above kTwaMaxSlots; the callers turn it
    // into a problem code or a 0. With fresh set the old array is released before that limit is
    // tested, so even a refused request leaves the field without it.
    MORVELL_UTIL* u = U();
    auto* w = static_cast<TEXTWRAPARRAY*>(LoadPtr(at));
    if (fresh && w) {
        // Asking CreateTWA for 0 slots is how arrays are released in this code. The changed
        // pointer has to go back into the field each time, because the call works on the local
        // copy.
        CreateTWA(&w, 0);
        StorePtr(at, w);
    }
    // Nothing to make counts as success, so fresh with n of 0 just empties the field.
    if (n <= 0) return true;
    if (n > kTwaMaxSlots) return false;
    CreateTWA(&w, n);
    StorePtr(at, w);
    return !Pending(u);
}

bool AddWrapAt(uint8_t* at, const TEXTWRAP* wrap) {
    auto* w = static_cast<TEXTWRAPARRAY*>(LoadPtr(at));
    int ok = AddWrap(&w, wrap);
    // Stored back even when the wrap was not added: AddWrap is given the address of the local
    // pointer, and the field must match whatever it leaves there.
    StorePtr(at, w);
    return ok != 0 && !Pending(U());
}

// Lowers the count and nothing else; the array keeps its size. A count that is negative or above
// the present one is ignored without an error, so this cannot make unused slots look filled.
void CutWraps(uint8_t* at, int n) {
    auto* w = static_cast<TEXTWRAPARRAY*>(LoadPtr(at));
    if (w && n >= 0 && n <= w->nCount) w->nCount = n;
}

void FreeWrapsAt(uint8_t* at) {
    auto* w = static_cast<TEXTWRAPARRAY*>(LoadPtr(at));
    if (w) CreateTWA(&w, 0);
    StorePtr(at, w);
}

// TrimTWA gets the address of the local pointer, so the field is rewritten afterwards in case the
// array moved.
void TrimWrapsAt(uint8_t* at) {
    auto* w = static_cast<TEXTWRAPARRAY*>(LoadPtr(at));
    if (w) TrimTWA(&w);
    StorePtr(at, w);
}

// ---- Row entries ----

// The owner of a tile's row entries: its count field, its block field and
// the entry size. Looked up in the order kind 7, 8, 9, 10.
struct Rows {
    uint8_t* count = nullptr; // i16
    uint8_t* block = nullptr; // pointer field
    int size = 0;

    int Count() const {
        int16_t n;
        std::memcpy(&n, count, 2);
        return n;
    }
    void SetCount(int n) const {
        int16_t s = int16_t(n);
        std::memcpy(count, &s, 2);
    }
    // Reads the field anew on each call, so it gives the current block after a resize. An address
    // kept from before the resize may no longer be valid.
    uint8_t* Block() const { return static_cast<uint8_t*>(LoadPtr(block)); }
    // The capacity is not stored but follows from the block's size, and a remainder is dropped:
    // with entries of 6 bytes, a block of 100 bytes would hold 16.
    int Capacity() const { return int(BlkSize(Block()) / size); }
};

// Reports nothing, so the column cache routines can use it to ask whether a tile has rows at all.
// Kinds 11 and 14 do have chart data but no row entries, and they end in the default case.
bool RowsOf(const TILE_REF* r, Rows* out) {
    int kind = KindOf(r);
    uint8_t* rec = nullptr;
    if (kind == 7) {
        rec = BaseOf(r, B_ROWC, 0);
        if (!rec) return false;
        *out = {rec + offsetof(FIG_ROWCACHE, rowCount), rec + offsetof(FIG_ROWCACHE, rows),
                FIG_TBLROW_SIZE};
        return true;
    }
    rec = ChartDataOf(r);
    if (!rec) return false;
    switch (kind) {
    case 8:
        *out = {rec + offsetof(FIG_BARDATA, rowCount), rec + offsetof(FIG_BARDATA, rows),
                FIG_ROW_SIZE};
        return true;
    case 9:
        *out = {rec + offsetof(FIG_PIEDATA, rowCount), rec + offsetof(FIG_PIEDATA, rows),
                FIG_ROW_SIZE};
        return true;
    case 10:
        *out = {rec + offsetof(FIG_STKDATA, rowCount), rec + offsetof(FIG_STKDATA, rows),
                FIG_ROW_SIZE};
        return true;
    default:
        return false;
    }
}

// The rows of a reference, or false after (src, 0xD003 / 0xD011).
bool EnterRows(const TILE_REF* r, uint16_t src, Rows* rows) {
    // The reporting form of RowsOf, used where a tile without rows is a mistake of the caller.
    MORVELL_UTIL* u = U();
    if (!Enter(u, r, src)) return false;
    if (!RowsOf(r, rows)) return Report(u, src, 0xD011), false;
    return true;
}

// Row entry n (0-based, below the count and inside the block), or null after
// (src, 0xD005).
uint8_t* RowAt(const TILE_REF* r, int n, uint16_t src, int minKind7 = 0) {
    // The one bounds check for row access, shared by the getters, the setters and Fig_GetRowEntry.
    // The returned address points into the entry block and goes stale when that block is resized.
    Rows rows;
    if (!EnterRows(r, src, &rows)) return nullptr;
    // The fields marked tableOnly belong to the longer entries of the kind 7 row cache. The entry
    // size is what tells the two layouts apart.
    if (minKind7 && rows.size != FIG_TBLROW_SIZE) return Report(U(), src, 0xD011), nullptr;
    // The count and the block are stored separately, so the index has to lie below both limits.
    // Testing the count alone would trust a count that the block may not bear out.
    if (n < 0 || n >= rows.Count() || n >= rows.Capacity())
        return Report(U(), src, 0xD005), nullptr;
    return rows.Block() + size_t(n) * size_t(rows.size);
}

// Row entries are looked up by Fig_GetRowEntry's code.
constexpr uint16_t kSrcRowEntry = 0x3E34;

// Describes a field of one row entry, as Field does for the tile. Bit fields here lie in a 16-bit
// word, not in a 32-bit one, so shift plus width must not pass 16.
struct RowField {
    uint16_t getSrc, setSrc;
    int8_t off;
    int8_t type; // T_BITS (low byte / bit), T_I16, T_U8
    uint8_t shift, width;
    uint8_t range;
    bool tableOnly;
};

// These values index kRowFields, so both lists must keep the same order; nothing checks this at
// compile time.
enum RowId { RW_BYTE, RW_BIT8, RW_BIT9, RW_VALUE, RW_HEIGHT, RW_T6, RW_T8, RW_T10, RW_T12, RW_T14 };
// The first three rows share the 16-bit word at offset 0: bits 0 to 7, bit 8 and bit 9. The last
// five apply to table rows alone, and the fields at 12 and 14 start at 1 while the other numbers
// start at 0.
const RowField kRowFields[] = {
    {0x3E38, 0x3EAA, 0, T_BITS, 0, 8, R_GE0, false},
    {0x3E39, 0x3EAB, 0, T_BITS, 8, 1, R_ANY, false},
    {0x3E3A, 0x3EAC, 0, T_BITS, 9, 1, R_ANY, false},
    {0x3E3B, 0x3EAD, 2, T_I16, 0, 0, R_GE0, false},
    {0x3E3C, 0x3EAE, 4, T_I16, 0, 0, R_GE0, false},
    {0x3E3D, 0x3EAF, 6, T_I16, 0, 0, R_GE0, true},
    {0x3E3E, 0x3EB1, 8, T_U8, 0, 0, R_GE0, true},
    {0x3E43, 0x3EB5, 10, T_I16, 0, 0, R_GE0, true},
    {0x3E3F, 0x3EB2, 12, T_I16, 0, 0, R_GE1, true},
    {0x3E41, 0x3EB3, 14, T_I16, 0, 0, R_GE1, true},
};

int RowGet(const TILE_REF* r, RowId id, int n) {
    const RowField& f = kRowFields[id];
    // An earlier error is refused under the getter's own code. Errors found by RowAt itself carry
    // the code of Fig_GetRowEntry.
    if (Pending(U())) return Refuse(U(), f.getSrc), 0;
    uint8_t* e = RowAt(r, n, kSrcRowEntry, f.tableOnly);
    if (!e) return n;
    uint8_t* at = e + f.off;
    if (f.type == T_U8) return *at;
    uint16_t w;
    std::memcpy(&w, at, 2);
    // Signed, so that a stored negative number comes back negative.
    if (f.type == T_I16) return int16_t(w);
    return int((w >> f.shift) & ((1u << f.width) - 1));
}

// A row that cannot be reached is reported under the code of Fig_GetRowEntry, and a bad value
// under the setter's own code. In both cases the entry stays as it was.
void RowSet(TILE_REF* r, RowId id, int n, int v) {
    const RowField& f = kRowFields[id];
    uint8_t* e = RowAt(r, n, kSrcRowEntry, f.tableOnly);
    if (!e) return;
    if (!InRange(f.range, v)) return Report(U(), f.setSrc, 0xD005);
    uint8_t* at = e + f.off;
    if (f.type == T_U8) {
        *at = uint8_t(v);
        return;
    }
    uint16_t w;
    std::memcpy(&w, at, 2);
    if (f.type == T_I16) {
        w = uint16_t(v);
    } else {
        // Example: setting bit 9 in the word 0x0105 uses the mask 0x0200 and gives 0x0305. The low
        // byte and bit 8, which share the word, are kept.
        uint16_t mask = uint16_t(((1u << f.width) - 1) << f.shift);
        w = uint16_t((w & ~mask) | ((uint32_t(v) << f.shift) & mask));
    }
    std::memcpy(at, &w, 2);
}

// Resizes the entry block to cap entries (0 frees it); new entries are zero.
bool ResizeRows(const Rows& rows, int cap) {
    // Changes the block but not the count, so callers must set or check the count themselves.
    // Fig_SizeRows and Fig_TrimColCache do this after the resize has worked.
    MORVELL_UTIL* u = U();
    uint8_t* b = rows.Block();
    if (cap <= 0) {
        StorePtr(rows.block, FreeBlk(u, b));
        return !Pending(u);
    }
    // Has to be read before the resize, because Capacity measures the block that the field still
    // points to.
    int old = rows.Capacity();
    b = b ? ReSizeBlk(u, b, long(cap) * rows.size) : AllocBlk<uint8_t>(u, long(cap) * rows.size);
    // On failure the field is not rewritten and the caller gets false with the error still
    // pending.
    if (Pending(u) || !b) return false;
    // Example: growing from 10 to 14 entries clears four entries starting at entry 10. When the
    // block shrinks there is nothing to clear.
    if (cap > old) std::memset(b + size_t(old) * rows.size, 0, size_t(cap - old) * rows.size);
    StorePtr(rows.block, b);
    return true;
}

// ---- Column caches ----

uint8_t* ColCache(const TILE_REF* r, uint16_t src) {
    MORVELL_UTIL* u = U();
    if (!Enter(u, r, src)) return nullptr;
    uint8_t* c = BaseOf(r, B_COLC, 0);
    if (!c) Report(u, src, 0xD011);
    return c;
}

// The cut list of the first axis-label cache of the label axis (kind 11:
// axis 0).
uint8_t* CutListField(const TILE_REF* r, uint16_t src) {
    // Axis 0 makes AxisOf choose axis1 in a kind 11 tile; a tile with a single axis part uses that
    // part.
    return BlockField(r, B_AXISLBL, int(offsetof(FIG_AXISLBL, cutList)), src, 0);
}

// Caps the row capacity that Fig_ResetColCache starts with. It is no limit on the table itself,
// since Fig_MoveRows and Fig_SizeRows can go beyond it.
constexpr int kColLimit = 500;
// The two problem codes are what the wrap builders return when an array cannot be made or
// extended; 0 means no problem. Errors proper are reported separately.
constexpr int kProblemCols = 65;
constexpr int kProblemRows = 66;

} // namespace

// ---- Header ----

int Fig_StyleCount() {
    PROJECT* p = Proj_Get();
    // The slot is a generic pointer and may be read as a TXSTY_LIST only when the manager in
    // charge of it is the text style one. Without this test the cast could read the data of some
    // other manager.
    if (!p || Proj_GetManagerOps(PS_TXSTY) != &TxSty_MgrOps) return 0;
    auto* l = static_cast<const TXSTY_LIST*>(p->slot[PS_TXSTY]);
    return l ? l->count : 0;
}

int Fig_GetTileFigNum(const TILE_REF* ref) {
    return Get(ref, F_FIGNUM);
}
// Accepts 0 as well as the numbers up to the current length of the project's figure list. The
// limit is taken at the time of the call, so a later change of the list does not correct a stored
// number.
void Fig_SetTileFigNum(TILE_REF* ref, int n) {
    Set(ref, F_FIGNUM, n);
}
int Fig_GetCaptionBits15(const TILE_REF* ref) {
    return Get(ref, F_CAPJUST);
}
// The field has two bits, so the values 0 to 3 are kept as given.
void Fig_SetCaptionJustify(TILE_REF* ref, int v) {
    Set(ref, F_CAPJUST, v);
}
int Fig_GetCaptionBit14(const TILE_REF* ref) {
    return Get(ref, F_CAPABOVE);
}
void Fig_SetCaptionAbove(TILE_REF* ref, int on) {
    Set(ref, F_CAPABOVE, on);
}
int Fig_GetNoNote(const TILE_REF* ref) {
    return Get(ref, F_NONOTE);
}
void Fig_SetNoNote(TILE_REF* ref, int on) {
    Set(ref, F_NONOTE, on);
}
int Fig_GetOptBits0(const TILE_REF* ref) {
    return Get(ref, F_ORIENT);
}
void Fig_SetOptBits0(TILE_REF* ref, int v) {
    Set(ref, F_ORIENT, v);
}
int Fig_GetOptBits3(const TILE_REF* ref) {
    return Get(ref, F_LINESTYLE);
}
void Fig_SetOptBits3(TILE_REF* ref, int v) {
    Set(ref, F_LINESTYLE, v);
}
// This field and the two after it have no setter in the table. Fig_ApplyDecimalDefaults writes the
// same bits of flags2: 6 to 8 here, 9 to 11 for Fig_GetOptBits9 and 17 to 18 for Fig_GetOptBits17.
int Fig_GetOptBits6(const TILE_REF* ref) {
    return Get(ref, F_PCTDEC);
}
int Fig_GetOptBits9(const TILE_REF* ref) {
    return Get(ref, F_STATDEC);
}
int Fig_GetOptBits17(const TILE_REF* ref) {
    return Get(ref, F_COUNTDEC);
}
int Fig_GetTileValue34(const TILE_REF* ref) {
    return Get(ref, F_INDENT);
}
// Takes 0 and more, or -32767 for automatic; other negative numbers report 0xD005.
void Fig_SetTileValue34(TILE_REF* ref, int v) {
    Set(ref, F_INDENT, v);
}
int Fig_GetCaptionStyle1(const TILE_REF* ref) {
    return Get(ref, F_CAPSTYLE);
}
// The four style setters take numbers from 1 to Fig_StyleCount, so they need the project's style
// list to be in place before a tile is filled.
void Fig_SetCaptionStyle1(TILE_REF* ref, int style) {
    Set(ref, F_CAPSTYLE, style);
}
int Fig_GetTextStyle(const TILE_REF* ref) {
    return Get(ref, F_TEXTSTYLE);
}
void Fig_SetTextStyle(TILE_REF* ref, int style) {
    Set(ref, F_TEXTSTYLE, style);
}
int Fig_GetNoteStyle(const TILE_REF* ref) {
    return Get(ref, F_NOTESTYLE);
}
void Fig_SetNoteStyle(TILE_REF* ref, int style) {
    Set(ref, F_NOTESTYLE, style);
}
int Fig_GetTitleStyle(const TILE_REF* ref) {
    return Get(ref, F_TITLESTYLE);
}
void Fig_SetTitleStyle(TILE_REF* ref, int style) {
    Set(ref, F_TITLESTYLE, style);
}
int Fig_GetQstNumStyle(const TILE_REF* ref) {
    return Get(ref, F_QSTNUMSTYLE);
}
// Unlike the four setters above, this one is not checked against the style list: it takes 0 to 7,
// which is what its three bits can hold.
void Fig_SetQstNumStyle(TILE_REF* ref, int v) {
    Set(ref, F_QSTNUMSTYLE, v);
}
// Applies to kind 6 alone. Other kinds have no fallback here, so both the getter and the setter
// report 0xD011 for them.
int Fig_GetTextOpts(const TILE_REF* ref) {
    return Get(ref, F_TEXTOPTS);
}
void Fig_SetTextOpts(TILE_REF* ref, int v) {
    Set(ref, F_TEXTOPTS, v);
}
int Fig_GetK6Columns(const TILE_REF* ref) {
    return Get(ref, F_K6COLUMNS);
}
// The value lives in two of the reserved bytes of the kind 6 record, two bytes after their start,
// so those bytes are not free for another use.
void Fig_SetK6Columns(TILE_REF* ref, int v) {
    Set(ref, F_K6COLUMNS, v);
}

// Fills the three decimal fields from the document, or from the number of forms where the document
// gives no usable value. Bits 19, 20 and 21 of flags2 each protect one field: when set, that field
// keeps its value. With 2500 forms, whole counts and no usable document values the result is 0, 2
// and 3 decimals.
void Fig_ApplyDecimalDefaults(TILE_REF* ref, const DOCUMENT* doc, int nonWhole, int formCount) {
    constexpr uint16_t src = 0x39CF;
    MORVELL_UTIL* u = U();
    if (!Enter(u, ref, src)) return;
    if (!doc) return Report(u, src, 0xD001);
    // Enter has tested the reference only, and the record behind it can still be missing.
    if (!ref->rhead) return Report(u, src, 0xD011);
    uint32_t& b = ref->rhead->flags2;
    // Replaces one bit field of flags2 through the reference b, leaving the protecting bits and
    // the other options alone.
    auto put = [&](int shift, int width, uint32_t v) {
        uint32_t mask = ((1u << width) - 1) << shift;
        b = (b & ~mask) | ((v << shift) & mask);
    };
    // Exactly 2000 forms still count as few, giving 1 decimal for percentages and 2 for
    // statistics; from 2001 on it is 2 and 3.
    const bool few = formCount <= 2000;
    if (!(b & (1u << 19))) {
        int c = Doc_RptCountDecimals(doc);
        // The accepted range 0 to 3 is just what the two bits can hold. Anything else from the
        // document means "not set", and then one decimal is used if the counts are not whole
        // numbers.
        put(17, 2, c >= 0 && c <= 3 ? uint32_t(c) : uint32_t(nonWhole ? 1 : 0));
    }
    if (!(b & (1u << 20))) {
        int p = Doc_RptPercentDecimals(doc);
        // Three bits hold 0 to 7, so a document value outside that range cannot be stored and
        // falls back to the choice by form count.
        put(6, 3, p >= 0 && p <= 7 ? uint32_t(p) : (few ? 1u : 2u));
    }
    if (!(b & (1u << 21))) {
        int s = Doc_RptStatDecimals(doc);
        put(9, 3, s >= 0 && s <= 7 ? uint32_t(s) : (few ? 2u : 3u));
    }
}

// ---- Break lists ----

namespace {

// The two runs of a break lists block: true when both zeros lie inside.
bool BreakRuns(const void* block, int* firstEnd, int* n) {
    // The block holds 16-bit values in two runs, each closed by a zero. For 3, 7, 0, 5, 0 this
    // sets firstEnd to 2, sets n to 5 and returns true at the last zero. Two empty runs are just
    // two zeros, with firstEnd 0. An odd last byte is not looked at.
    const int32_t size = BlkSize(block);
    *n = size / 2;
    const auto* b = static_cast<const uint8_t*>(block);
    int zeros = 0;
    for (int i = 0; i < *n; ++i) {
        if (b[2 * i] == 0 && b[2 * i + 1] == 0) {
            if (zeros++ == 0) *firstEnd = i;
            if (zeros == 2) return true;
        }
    }
    return false;
}

// Does no bounds check; the callers keep the index below the n that BreakRuns gave them.
int16_t BreakAt(const void* block, int i) {
    int16_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(block) + 2 * i, 2);
    return v;
}

} // namespace

// Walks one run, a value per call, with the cursor kept by the caller and starting at 0. For 3, 7,
// 0, 5, 0 the first run gives 3, 7, 0 and the second gives 5, 0. The caller must stop at the 0:
// the cursor already stands behind it, so going on in the first run would read the second.
int Fig_NextListValue(const TILE_REF* ref, int32_t* cursor, int second) {
    constexpr uint16_t src = 0x3EEF;
    MORVELL_UTIL* u = U();
    if (!Enter(u, ref, src)) return 0;
    if (!cursor || *cursor < 0) return Report(u, src, 0x5005), 0;
    const void* blk = ref->rhead ? ref->rhead->breakLists : nullptr;
    int firstEnd = 0, n = 0;
    // A tile without lists, or with a block that lacks its two zeros, behaves like an empty run
    // and raises no error.
    if (!blk || !BreakRuns(blk, &firstEnd, &n)) return 0;
    // In the example the cursor jumps from 0 to 3. The new position is at least 1, so the jump
    // happens just once per walk.
    if (second && *cursor == 0) *cursor = firstEnd + 1;
    if (*cursor >= n) return 0;
    return BreakAt(blk, (*cursor)++);
}

int Fig_IsInValueList(const TILE_REF* ref, int n, int second) {
    constexpr uint16_t src = 0x3EEE;
    MORVELL_UTIL* u = U();
    if (Refuse(u, src)) return 0;
    if (!ref || !ref->rhead) return Report(u, src, 0xD003), 0;
    const void* blk = ref->rhead->breakLists;
    int firstEnd = 0, count = 0;
    // Zero closes a run and so cannot be a member; negative numbers are answered with 0 as well,
    // without a search.
    if (n <= 0 || !blk || !BreakRuns(blk, &firstEnd, &count)) return 0;
    // The second run starts right behind the zero that ends the first. The search stops at the
    // next zero, so a value of one run is not found through the other.
    for (int i = second ? firstEnd + 1 : 0; i < count; ++i) {
        int16_t v = BreakAt(blk, i);
        if (v == 0) break;
        if (v == n) return 1;
    }
    return 0;
}

// Stores a copy, so the caller keeps its own block. Null removes the lists. A block without two
// closing zeros is refused with 0xD005, because the readers depend on them to find the ends of the
// runs.
void Fig_SetBreakLists(TILE_REF* ref, const void* block) {
    constexpr uint16_t src = 0x39C5;
    MORVELL_UTIL* u = U();
    if (!Enter(u, ref, src)) return;
    if (!ref->rhead) return Report(u, src, 0xD011);
    int firstEnd = 0, n = 0;
    if (block && !BreakRuns(block, &firstEnd, &n)) return Report(u, src, 0xD005);
    // The copy is made before the old lists are freed. A failed copy thus leaves the tile
    // unchanged, and a caller may even pass the block that the tile already holds.
    void* copy = block ? DupBlk(block) : nullptr;
    if (Leave(u, src)) return;
    ref->rhead->breakLists = FreeBlk(u, ref->rhead->breakLists);
    ref->rhead->breakLists = copy;
    Leave(u, src);
}

// ---- The layout record ----

int Fig_GetTileProblem(const TILE_REF* ref) {
    // This accessor and the following ones work on the first layout record. A tile that has not
    // got one reports 0xD011, for there is no fallback.
    return Get(ref, F_PROBLEM);
}
void Fig_SetTileProblem(TILE_REF* ref, int code) {
    Set(ref, F_PROBLEM, code);
}
void Fig_SetLayoutWidth(TILE_REF* ref, int v) {
    Set(ref, F_LAYWIDTH, v);
}
void Fig_SetEndPage(TILE_REF* ref, int v) {
    Set(ref, F_ENDPAGE, v);
}
void Fig_SetEndBottom(TILE_REF* ref, int v) {
    Set(ref, F_ENDBOTTOM, v);
}
// The end column takes bits 3 to 5 of the layout flags and the start column bits 0 to 2. Both
// setters want at least 1, so columns 1 to 7 are kept as given.
void Fig_SetEndColumn(TILE_REF* ref, int v) {
    Set(ref, F_ENDCOL, v);
}
void Fig_SetStartColumn(TILE_REF* ref, int v) {
    Set(ref, F_STARTCOL, v);
}
void Fig_SetLayoutBit6(TILE_REF* ref, int on) {
    Set(ref, F_LAYBIT6, on);
}

#define LAYOFF(m) int(offsetof(FIG_LAYOUT, m))
// Returns the place inside the record, so what the caller writes through it changes the layout
// directly. The three place functions below work the same way.
int32_t* Fig_GetLayoutBlock(const TILE_REF* ref) {
    return FieldAddr<int32_t>(ref, B_LAYOUT, LAYOFF(indentLeft), 0x3E16);
}
uint32_t* Fig_GetBodyPlace(const TILE_REF* ref) {
    return FieldAddr<uint32_t>(ref, B_LAYOUT, LAYOFF(bodyPlace), 0x3E17);
}
uint32_t* Fig_GetNotePlace(const TILE_REF* ref) {
    return FieldAddr<uint32_t>(ref, B_LAYOUT, LAYOFF(notePlace), 0x3E18);
}
uint32_t* Fig_GetCaptionPlace(const TILE_REF* ref) {
    return FieldAddr<uint32_t>(ref, B_LAYOUT, LAYOFF(captionPlace), 0x3E19);
}
// Null without an error means that no wrap has been stored yet. The wrap belongs to the tile.
TEXTWRAP* Fig_GetCaptionWrap(const TILE_REF* ref) {
    return GetBlock<TEXTWRAP>(ref, B_LAYOUT, LAYOFF(captionWrap), 0x3E21);
}
TEXTWRAP* Fig_GetTitleWrap(const TILE_REF* ref) {
    return GetBlock<TEXTWRAP>(ref, B_LAYOUT, LAYOFF(titleWrap), 0x3E22);
}
TEXTWRAP* Fig_GetNoteWrap(const TILE_REF* ref) {
    return GetBlock<TEXTWRAP>(ref, B_LAYOUT, LAYOFF(noteWrap), 0x3E24);
}
// The wrap passes to the tile, and the one held before is freed. Null just clears the field. The
// title and note setters follow the same rule.
void Fig_SetCaptionWrap(TILE_REF* ref, TEXTWRAP* wrap) {
    SetBlock(ref, B_LAYOUT, LAYOFF(captionWrap), 0x3E8F, wrap);
}
void Fig_SetTitleWrap(TILE_REF* ref, TEXTWRAP* wrap) {
    SetBlock(ref, B_LAYOUT, LAYOFF(titleWrap), 0x3E91, wrap);
}
void Fig_SetNoteWrap(TILE_REF* ref, TEXTWRAP* wrap) {
    SetBlock(ref, B_LAYOUT, LAYOFF(noteWrap), 0x3E93, wrap);
}
uint8_t* Fig_GetNoteCodes(const TILE_REF* ref) {
    return FieldAddr<uint8_t>(ref, B_LAYOUT, LAYOFF(noteCodes), 0x3E23);
}
// Writes eight zero bytes over the note codes in the record itself; nothing is freed.
void Fig_ClearNoteCodes(TILE_REF* ref) {
    if (uint8_t* c = FieldAddr<uint8_t>(ref, B_LAYOUT, LAYOFF(noteCodes), 0x3E92))
        std::memset(c, 0, 8);
}

// Resizes the rectangle block of the layout record to n pieces, and 0 frees it. The result is the
// layout record, not the rectangles, which the caller finds in pieceRects. Null means that an
// error was met.
void* Fig_SizePieces(TILE_REF* ref, int n) {
    constexpr uint16_t src = 0x3952;
    MORVELL_UTIL* u = U();
    auto* l = FieldAddr<FIG_LAYOUT>(ref, B_LAYOUT, 0, src);
    if (!l) return nullptr;
    if (n < 1) {
        l->pieceRects = FreeBlk(u, l->pieceRects);
    } else {
        void* b = l->pieceRects;
        b = b ? ReSizeBlk(u, b, long(n) * long(TILE_RECT_SIZE))
              : AllocBlk<void>(u, long(n) * long(TILE_RECT_SIZE));
        // The field and the count change only after the resize has worked, so a failure does not
        // raise the count above what the old block holds.
        if (Leave(u, src)) return nullptr;
        l->pieceRects = b;
    }
    if (Leave(u, src)) return nullptr;
    l->pieceCount = int16_t(n);
    return l;
}

// ---- Value display ----

int Fig_GetShowCounts(const TILE_REF* ref) {
    // The value-display getters read 0 on a tile without a value part, while their setters report
    // 0xD011 for the same tile. A caller can therefore ask about each tile, but must know the part
    // is there before it writes.
    return Get(ref, F_SHOWCOUNTS);
}
void Fig_SetShowCounts(TILE_REF* ref, int on) {
    Set(ref, F_SHOWCOUNTS, on);
}
int Fig_GetShowPcts(const TILE_REF* ref) {
    return Get(ref, F_SHOWPCTS);
}
void Fig_SetShowPcts(TILE_REF* ref, int on) {
    Set(ref, F_SHOWPCTS, on);
}
int Fig_GetPctBelow(const TILE_REF* ref) {
    return Get(ref, F_PCTBELOW);
}
void Fig_SetPctBelow(TILE_REF* ref, int on) {
    Set(ref, F_PCTBELOW, on);
}
int Fig_GetCentreLabels(const TILE_REF* ref) {
    return Get(ref, F_CENTRE);
}
void Fig_SetCentreLabels(TILE_REF* ref, int on) {
    Set(ref, F_CENTRE, on);
}
int Fig_GetListColumns(const TILE_REF* ref) {
    return Get(ref, F_LISTCOLS);
}
void Fig_SetListColumns(TILE_REF* ref, int v) {
    Set(ref, F_LISTCOLS, v);
}

// ---- Column cache ----

int Fig_GetValDispValue(const TILE_REF* ref) {
    return Get(ref, F_PITCH);
}
void Fig_SetValDispValue(TILE_REF* ref, int v) {
    Set(ref, F_PITCH, v);
}
int Fig_GetValDispValue2(const TILE_REF* ref) {
    return Get(ref, F_EXTENT);
}
void Fig_SetValDispValue2(TILE_REF* ref, int v) {
    Set(ref, F_EXTENT, v);
}

#define COLOFF(m) int(offsetof(FIG_COLCACHE, m))
TEXTWRAPARRAY* Fig_GetColWraps(const TILE_REF* ref) {
    return GetBlock<TEXTWRAPARRAY>(ref, B_COLC, COLOFF(wraps), 0x3E33);
}
int32_t* Fig_GetColWidths(const TILE_REF* ref) {
    return GetBlock<int32_t>(ref, B_COLC, COLOFF(widths), 0x3E33);
}
// Returns 0 or the problem code 65. A 0 also comes back after a reported error, as with a bad
// count, so the error state has to be looked at too. An array already in the field is passed on to
// CreateTWA and not released first.
int Fig_NewColWraps(TILE_REF* ref, int n) {
    constexpr uint16_t src = 0x3EA3;
    uint8_t* c = ColCache(ref, src);
    if (!c) return 0;
    if (n < 1) return Report(U(), src, 0xD005), 0;
    return NewWraps(c + COLOFF(wraps), n, false) ? 0 : kProblemCols;
}
int Fig_AddColWrap(TILE_REF* ref, const TEXTWRAP* wrap) {
    constexpr uint16_t src = 0x3EA5;
    uint8_t* c = ColCache(ref, src);
    if (!c) return 0;
    if (!wrap) return Report(U(), src, 0xD001), 0;
    return AddWrapAt(c + COLOFF(wraps), wrap) ? 0 : kProblemCols;
}
void Fig_CutColWraps(TILE_REF* ref, int n) {
    if (uint8_t* c = ColCache(ref, 0x3EA4)) CutWraps(c + COLOFF(wraps), n);
}

// Makes room for at least n widths and keeps the block if it is already large enough. The capacity
// comes from the block's size, as no count of widths is stored.
void Fig_EnsureColWidths(TILE_REF* ref, int n) {
    constexpr uint16_t src = 0x3EA6;
    MORVELL_UTIL* u = U();
    uint8_t* c = ColCache(ref, src);
    if (!c) return;
    if (n < 1) return Report(u, src, 0xD005);
    auto* w = static_cast<int32_t*>(LoadPtr(c + COLOFF(widths)));
    if (BlkSize(w) / 4 >= n) return;
    // The extra 100 bytes are room for 25 more widths. For n = 10 the block gets 140 bytes, so
    // calls asking for up to 35 widths return above without another resize.
    long bytes = 4L * n + 100;
    w = w ? ReSizeBlk(u, w, bytes) : AllocBlk<int32_t>(u, bytes);
    if (!Leave(u, src)) StorePtr(c + COLOFF(widths), w);
}

// Cuts the caches to their final size once the numbers of columns and rows are known. The widths
// come first, then the wraps, and the row entries last. A failed resize of the widths stops the
// work before the other two are touched.
void Fig_TrimColCache(TILE_REF* ref, int widths, int rows) {
    constexpr uint16_t src = 0x3EA7;
    MORVELL_UTIL* u = U();
    uint8_t* c = ColCache(ref, src);
    if (!c) return;
    if (widths < 1 || rows < 1) return Report(u, src, 0xD005);
    auto* w = static_cast<int32_t*>(LoadPtr(c + COLOFF(widths)));
    w = w ? ReSizeBlk(u, w, 4L * widths) : AllocBlk<int32_t>(u, 4L * widths);
    if (Leave(u, src)) return;
    StorePtr(c + COLOFF(widths), w);
    TrimWrapsAt(c + COLOFF(wraps));
    Rows rs;
    // A tile that has columns but no row entries is accepted here. The count is set only when the
    // block has room for that many rows.
    if (RowsOf(ref, &rs) && ResizeRows(rs, rows)) rs.SetCount(rows);
    Leave(u, src);
}

// Prepares the caches for a new layout pass: no rows, an array of 20 wrap slots and widths of
// zero. Only a failure with the wraps gives the problem code 65; other failures return 0 with the
// error reported.
int Fig_ResetColCache(TILE_REF* ref, int n) {
    constexpr uint16_t src = 0x3EA8;
    MORVELL_UTIL* u = U();
    uint8_t* c = ColCache(ref, src);
    if (!c) return 0;
    if (n < 1) return Report(u, src, 0xD005), 0;
    Rows rs;
    // The count is set to 0 and the capacity to n, but to 500 at most: n = 800 starts with 500.
    // More rows can be added later through Fig_MoveRows.
    if (RowsOf(ref, &rs)) Fig_SizeRows(ref, 0, std::min(n, kColLimit));
    if (Leave(u, src)) return 0;
    if (!NewWraps(c + COLOFF(wraps), 20, false)) return kProblemCols;
    auto* w = static_cast<int32_t*>(LoadPtr(c + COLOFF(widths)));
    // A block from an earlier pass is cleared over its whole length and keeps its size. Growing it
    // for more columns is left to Fig_EnsureColWidths.
    if (w) {
        std::memset(w, 0, size_t(BlkSize(w)));
    } else {
        w = AllocBlk<int32_t>(u, 4L * n + 10);
        if (Leave(u, src)) return 0;
        std::memset(w, 0, size_t(4L * n + 10));
        StorePtr(c + COLOFF(widths), w);
    }
    return 0;
}

// ---- Row entries ----

uint8_t* Fig_GetRowEntry(const TILE_REF* ref, int n) {
    // The result points into the tile's entry block. It must not be kept across Fig_SizeRows,
    // Fig_MoveRows or another call that can resize the block.
    if (Refuse(U(), kSrcRowEntry)) return nullptr;
    return RowAt(ref, n, kSrcRowEntry);
}
int Fig_GetRowCount(const TILE_REF* ref) {
    Rows rows;
    return EnterRows(ref, 0x3E36, &rows) ? rows.Count() : 0;
}
int Fig_GetRowCapacity(const TILE_REF* ref) {
    Rows rows;
    return EnterRows(ref, 0x3E37, &rows) ? rows.Capacity() : 0;
}
// Changes the number of rows in use without touching the block, so the count may not go above the
// capacity. Use Fig_SizeRows to change both together.
void Fig_SetRowCount(TILE_REF* ref, int n) {
    Rows rows;
    if (!EnterRows(ref, 0x3EA9, &rows)) return;
    if (n < 0 || n > rows.Capacity()) return Report(U(), 0x3EA9, 0xD005);
    rows.SetCount(n);
}

// Steps a row index and does not fetch the entry. Start with a negative cursor; starting with 0
// would skip the first row. With 3 rows, -1 becomes 0, 1 and 2 with result 1, then 3 with result
// 0, and last is 1 at index 2 alone.
int Fig_NextRowEntry(const TILE_REF* ref, int* cursor, int* last) {
    constexpr uint16_t src = 0x3E35;
    // Cleared before any check, so the caller finds a defined value even when the call fails.
    if (last) *last = 0;
    Rows rows;
    if (!EnterRows(ref, src, &rows)) return 0;
    if (!cursor) return Report(U(), src, 0xD001), 0;
    *cursor = *cursor < 0 ? 0 : *cursor + 1;
    const int n = rows.Count();
    if (last) *last = *cursor == n - 1 ? 1 : 0;
    return *cursor < n ? 1 : 0;
}

int Fig_GetRowEntryByte(const TILE_REF* ref, int n) {
    return RowGet(ref, RW_BYTE, n);
}
void Fig_SetRowEntryByte(TILE_REF* ref, int n, int v) {
    RowSet(ref, RW_BYTE, n, v);
}
int Fig_GetRowEntryBit8(const TILE_REF* ref, int n) {
    return RowGet(ref, RW_BIT8, n);
}
void Fig_SetRowEntryBit8(TILE_REF* ref, int n, int on) {
    RowSet(ref, RW_BIT8, n, on);
}
int Fig_GetRowEntryBit9(const TILE_REF* ref, int n) {
    return RowGet(ref, RW_BIT9, n);
}
void Fig_SetRowEntryBit9(TILE_REF* ref, int n, int on) {
    RowSet(ref, RW_BIT9, n, on);
}
int Fig_GetRowEntryValue(const TILE_REF* ref, int n) {
    return RowGet(ref, RW_VALUE, n);
}
void Fig_SetRowEntryValue(TILE_REF* ref, int n, int v) {
    RowSet(ref, RW_VALUE, n, v);
}
int Fig_GetRowEntryHeight(const TILE_REF* ref, int n) {
    return RowGet(ref, RW_HEIGHT, n);
}
void Fig_SetRowEntryHeight(TILE_REF* ref, int n, int v) {
    RowSet(ref, RW_HEIGHT, n, v);
}
// From here on the row accessors read fields that exist in kind 7 alone; rows of kinds 8, 9 and 10
// report 0xD011.
int Fig_GetTblRowVal6(const TILE_REF* ref, int n) {
    return RowGet(ref, RW_T6, n);
}
void Fig_SetTblRowVal6(TILE_REF* ref, int n, int v) {
    RowSet(ref, RW_T6, n, v);
}
int Fig_GetK7RowValue(const TILE_REF* ref, int n) {
    return RowGet(ref, RW_T8, n);
}
// This field is a single byte in the entry, unlike its neighbours, which have 16 bits.
void Fig_SetK7RowValue(TILE_REF* ref, int n, int v) {
    RowSet(ref, RW_T8, n, v);
}
int Fig_GetTblRowVal10(const TILE_REF* ref, int n) {
    return RowGet(ref, RW_T10, n);
}
void Fig_SetTblRowVal10(TILE_REF* ref, int n, int v) {
    RowSet(ref, RW_T10, n, v);
}
int Fig_GetTblRowVal12(const TILE_REF* ref, int n) {
    return RowGet(ref, RW_T12, n);
}
// The smallest value is 1 here and in Fig_SetTblRowVal14, whereas the other row numbers may be 0.
void Fig_SetTblRowVal12(TILE_REF* ref, int n, int v) {
    RowSet(ref, RW_T12, n, v);
}
int Fig_GetTblRowVal14(const TILE_REF* ref, int n) {
    return RowGet(ref, RW_T14, n);
}
void Fig_SetTblRowVal14(TILE_REF* ref, int n, int v) {
    RowSet(ref, RW_T14, n, v);
}

// Zeroes the whole block, including entries beyond the count, and keeps its capacity, so the rows
// can be filled again without a new allocation.
void Fig_ClearRows(TILE_REF* ref) {
    Rows rows;
    if (!EnterRows(ref, 0x3EB6, &rows)) return;
    if (uint8_t* b = rows.Block()) std::memset(b, 0, size_t(BlkSize(b)));
    rows.SetCount(0);
}

// A negative count or capacity means "leave it as it is". A count and capacity of 0 together empty
// the list and free the block.
void Fig_SizeRows(TILE_REF* ref, int count, int capacity) {
    constexpr uint16_t src = 0x3EB7;
    MORVELL_UTIL* u = U();
    Rows rows;
    if (!EnterRows(ref, src, &rows)) return;
    const int cap = rows.Capacity();
    // The count that will hold after the call, needed to see whether it fits the new capacity.
    const int n = count < 0 ? rows.Count() : count;
    // Example: with 5 rows in use, a call for capacity 3 that leaves the count alone is refused,
    // since it would cut off rows in use. Passing count 3 along with it is accepted.
    bool ok = capacity < 0 ? (count < 0 || count <= cap) : n <= capacity;
    if (!ok) return Report(u, src, 0xD005);
    if (capacity >= 0 && !ResizeRows(rows, capacity)) return void(Leave(u, src));
    // Set after the resize, so that a failed allocation leaves the old count.
    if (count >= 0) rows.SetCount(count);
}

// Shifts the entries from index from to the end so that they start at to, and changes the count by
// the same distance. With 10 rows, from 4 and to 6 open a gap of two rows and give 12. From 4 and
// to 2 drop rows 2 and 3 and give 8. With from equal to 10 nothing moves and rows are added at the
// end.
void Fig_MoveRows(TILE_REF* ref, int to, int from) {
    constexpr uint16_t src = 0x3EB8;
    MORVELL_UTIL* u = U();
    Rows rows;
    if (!EnterRows(ref, src, &rows)) return;
    const int n = rows.Count();
    if (to < 0 || from < 0 || from > n) return Report(u, src, 0xD005);
    // Cannot become negative, because from is at most n and to is at least 0.
    const int count = n + to - from;
    // Grows by 20 entries more than needed, so that adding rows one by one does not resize the
    // block each time.
    if (count > rows.Capacity() && !ResizeRows(rows, count + 20)) return void(Leave(u, src));
    // Fetched after the resize, which may have moved the block.
    uint8_t* b = rows.Block();
    // The old and new ranges usually overlap, hence memmove. The entries of an opened gap keep
    // their old contents until the caller fills them.
    if (b && n > from)
        std::memmove(b + size_t(to) * rows.size, b + size_t(from) * rows.size,
                     size_t(n - from) * rows.size);
    rows.SetCount(count);
}

// ---- Table row cache ----

int Fig_GetTblLayWidth(const TILE_REF* ref) {
    // These accessors reach the first row cache, which hangs on the kind 7 record alone; other
    // tiles report 0xD011.
    return Get(ref, F_TBLWIDTH);
}
void Fig_SetTblLayWidth(TILE_REF* ref, int v) {
    Set(ref, F_TBLWIDTH, v);
}
int Fig_GetTblRowsVal1(const TILE_REF* ref) {
    return Get(ref, F_TBLVAL1);
}
void Fig_SetTblRowsVal1(TILE_REF* ref, int v) {
    Set(ref, F_TBLVAL1, v);
}
// This pair works on values[1], between Fig_GetTblRowsVal1 for values[0] and Fig_GetTblRowsVal3
// for values[2].
int Fig_GetK7RowTblValue(const TILE_REF* ref) {
    return Get(ref, F_TBLVAL2);
}
void Fig_SetK7RowTblValue(TILE_REF* ref, int v) {
    Set(ref, F_TBLVAL2, v);
}
int Fig_GetTblRowsVal3(const TILE_REF* ref) {
    return Get(ref, F_TBLVAL3);
}
void Fig_SetTblRowsVal3(TILE_REF* ref, int v) {
    Set(ref, F_TBLVAL3, v);
}

#define ROWOFF int(offsetof(FIG_ROWCACHE, wraps))
TEXTWRAPARRAY* Fig_GetRowWraps(const TILE_REF* ref) {
    return GetBlock<TEXTWRAPARRAY>(ref, B_ROWC, ROWOFF, 0x3E68);
}
// Returns 0 or the problem code 66 and otherwise works like Fig_NewColWraps, on the wraps of the
// row cache.
int Fig_NewRowWraps(TILE_REF* ref, int n) {
    uint8_t* at = BlockField(ref, B_ROWC, ROWOFF, 0x3ED6);
    if (!at) return 0;
    if (n < 1) return Report(U(), 0x3ED6, 0xD005), 0;
    return NewWraps(at, n, false) ? 0 : kProblemRows;
}
int Fig_AddRowWrap(TILE_REF* ref, const TEXTWRAP* wrap) {
    uint8_t* at = BlockField(ref, B_ROWC, ROWOFF, 0x3ED7);
    if (!at) return 0;
    if (!wrap) return Report(U(), 0x3ED7, 0xD001), 0;
    return AddWrapAt(at, wrap) ? 0 : kProblemRows;
}
void Fig_CutRowWraps(TILE_REF* ref, int n) {
    if (uint8_t* at = BlockField(ref, B_ROWC, ROWOFF, 0x3ED8)) CutWraps(at, n);
}
// Releases the array and leaves the row cache itself and its entries in place.
void Fig_FreeRowWraps(TILE_REF* ref) {
    if (uint8_t* at = BlockField(ref, B_ROWC, ROWOFF, 0x3ED9)) FreeWrapsAt(at);
}

// ---- Table, bar and chart options ----

int Fig_GetK7Bit0(const TILE_REF* ref) {
    // Reads 0 for kinds other than 7. Fig_GetK8Bit0 covers both kind 7 and kind 8 and reports
    // 0xD011 for the rest.
    return Get(ref, F_K7BIT0);
}
int Fig_GetK8Bit0(const TILE_REF* ref) {
    return Get(ref, F_K8BIT0);
}
// Writes the very bit that the two getters above read: bit 0 of word68 in kind 7 or of word96 in
// kind 8.
void Fig_SetDiffs(TILE_REF* ref, int on) {
    Set(ref, F_DIFFS, on);
}
// Also serves kind 13, where the option is bit 2 of word84. Fig_GetK7Bit2 likewise reads bit 3 of
// that word. Other kinds read 0.
int Fig_GetK7Bit1(const TILE_REF* ref) {
    return Get(ref, F_K7BIT1);
}
void Fig_SetK7Bit1(TILE_REF* ref, int on) {
    Set(ref, F_K7BIT1, on);
}
int Fig_GetK7Bit2(const TILE_REF* ref) {
    return Get(ref, F_K7BIT2);
}
void Fig_SetK7Bit2(TILE_REF* ref, int on) {
    Set(ref, F_K7BIT2, on);
}
int Fig_GetK7Bit3(const TILE_REF* ref) {
    return Get(ref, F_K7BIT3);
}
void Fig_SetK7Bit3(TILE_REF* ref, int on) {
    Set(ref, F_K7BIT3, on);
}
void Fig_SetK7Bit4(TILE_REF* ref, int on) {
    Set(ref, F_K7BIT4, on);
}
// Other kinds read -32767 rather than 0, so a caller can treat them like a table with an automatic
// value. Fig_GetK7Value74 does the same.
int Fig_GetK7Value72(const TILE_REF* ref) {
    return Get(ref, F_K7V72);
}
void Fig_SetK7Value72(TILE_REF* ref, int v) {
    Set(ref, F_K7V72, v);
}
int Fig_GetK7Value74(const TILE_REF* ref) {
    return Get(ref, F_K7V74);
}
void Fig_SetK7Value74(TILE_REF* ref, int v) {
    Set(ref, F_K7V74, v);
}
int Fig_GetK8Bit1(const TILE_REF* ref) {
    return Get(ref, F_K8BIT1);
}
void Fig_SetK8Bit1(TILE_REF* ref, int on) {
    Set(ref, F_K8BIT1, on);
}
int Fig_GetK8Bit16(const TILE_REF* ref) {
    return Get(ref, F_K8BIT16);
}
void Fig_SetK8Bit16(TILE_REF* ref, int on) {
    Set(ref, F_K8BIT16, on);
}
// Kinds 8 to 11 store this option, while kind 14 reads a fixed 1 and refuses to have it set.
int Fig_GetChartOpt1(const TILE_REF* ref) {
    return Get(ref, F_CHART3D);
}
void Fig_SetChartOpt1(TILE_REF* ref, int on) {
    Set(ref, F_CHART3D, on);
}
int Fig_GetChartOpt2(const TILE_REF* ref) {
    return Get(ref, F_CHARTVERT);
}
void Fig_SetChartOpt2(TILE_REF* ref, int on) {
    Set(ref, F_CHARTVERT, on);
}
void Fig_SetChartDepth(TILE_REF* ref, int on) {
    Set(ref, F_CHARTDEPTH, on);
}
// Stored for kinds 8, 10 and 11. Kind 14 reads a fixed 0, and kind 9 has no such option and
// reports 0xD011.
int Fig_GetChartCounts(const TILE_REF* ref) {
    return Get(ref, F_CHARTCOUNTS);
}
void Fig_SetChartCounts(TILE_REF* ref, int on) {
    Set(ref, F_CHARTCOUNTS, on);
}
// Stored for kinds 8 and 11 only; kinds 10 and 14 read a fixed 0, and setting it on them reports
// 0xD011.
int Fig_GetChartValues(const TILE_REF* ref) {
    return Get(ref, F_CHARTVALUES);
}
void Fig_SetChartValues(TILE_REF* ref, int on) {
    Set(ref, F_CHARTVALUES, on);
}
// A two-bit choice whose position differs between kinds 8, 10, 11 and 14. The table hides this, so
// callers need not ask for the kind.
int Fig_GetChartOpt5(const TILE_REF* ref) {
    return Get(ref, F_CHARTOPT5);
}
void Fig_SetChartOpt5(TILE_REF* ref, int v) {
    Set(ref, F_CHARTOPT5, v);
}
int Fig_GetChartOpt6(const TILE_REF* ref) {
    return Get(ref, F_CHARTOPT6);
}
void Fig_SetChartOpt6(TILE_REF* ref, int v) {
    Set(ref, F_CHARTOPT6, v);
}
int Fig_GetChartValue(const TILE_REF* ref) {
    return Get(ref, F_AXISINDENT);
}
void Fig_SetChartValue(TILE_REF* ref, int v) {
    Set(ref, F_AXISINDENT, v);
}
int Fig_GetChartBits0(const TILE_REF* ref) {
    return Get(ref, F_CHARTBITS0);
}
void Fig_SetChartBits0(TILE_REF* ref, int v) {
    Set(ref, F_CHARTBITS0, v);
}
int Fig_GetK11Bit3(const TILE_REF* ref) {
    return Get(ref, F_K11BIT3);
}
void Fig_SetK11Bit3(TILE_REF* ref, int on) {
    Set(ref, F_K11BIT3, on);
}

// ---- Chart-label and chart-data caches ----

int Fig_IsChartFlag0(const TILE_REF* ref) {
    // A plain question that raises no error: a null reference, a pending error and a tile without
    // a label cache all answer 0.
    if (Pending(U()) || !ref) return 0;
    const uint8_t* c = BaseOf(ref, B_CHARTLBL, 0);
    if (!c) return 0;
    uint32_t f;
    std::memcpy(&f, c + offsetof(FIG_CHARTLBL, flags), 4);
    return int(f & 1);
}
int Fig_GetChartValue8(const TILE_REF* ref) {
    return Get(ref, F_LBLHEIGHT);
}
namespace {
// The chart-label setters mark the label block as stored.
void SetLabelsStored(TILE_REF* ref) {
    // Sets bit 0 of the flags, which Fig_IsChartFlag0 reads. With an error pending it does
    // nothing, so a setter whose value was refused does not mark the block.
    if (Pending(U())) return;
    if (uint8_t* c = BaseOf(ref, B_CHARTLBL, 0)) {
        uint32_t f;
        std::memcpy(&f, c + offsetof(FIG_CHARTLBL, flags), 4);
        f |= 1;
        std::memcpy(c + offsetof(FIG_CHARTLBL, flags), &f, 4);
    }
}
} // namespace
// The height takes bits 8 to 22 and the columns bits 1 to 7 of the same word. Height 20 with 3
// columns and the stored mark gives 0x1407. The mark has to come after Set, so that it depends on
// how Set ended.
void Fig_SetChartValue8(TILE_REF* ref, int v) {
    Set(ref, F_LBLHEIGHT, v);
    SetLabelsStored(ref);
}
int Fig_GetChartValue1(const TILE_REF* ref) {
    return Get(ref, F_LBLCOLS);
}
void Fig_SetChartValue1(TILE_REF* ref, int v) {
    Set(ref, F_LBLCOLS, v);
    SetLabelsStored(ref);
}
#define CLOFF int(offsetof(FIG_CHARTLBL, wraps))
TEXTWRAPARRAY* Fig_GetChartWraps(const TILE_REF* ref) {
    return GetBlock<TEXTWRAPARRAY>(ref, B_CHARTLBL, CLOFF, 0x3E46);
}
// Returns 1 for success, unlike the column, row and axis versions, where 0 is the good result. The
// old array is released first, and n of 0 just empties the field.
int Fig_NewChartWraps(TILE_REF* ref, int n) {
    uint8_t* at = BlockField(ref, B_CHARTLBL, CLOFF, 0x3EBB);
    return at && NewWraps(at, n, true) ? 1 : 0;
}
int Fig_AddChartWrap(TILE_REF* ref, const TEXTWRAP* wrap) {
    uint8_t* at = BlockField(ref, B_CHARTLBL, CLOFF, 0x3EBC);
    if (!at) return 0;
    if (!wrap) return Report(U(), 0x3EBC, 0xD001), 0;
    return AddWrapAt(at, wrap) ? 1 : 0;
}

namespace {
// Offset of the picture size in a chart-data cache of the reference's kind.
int SizeOff(const TILE_REF* r) {
    // Kind 10 has its own offset, and all other kinds use that of FIG_BARDATA. The data records of
    // kinds 9, 11 and 14 must therefore keep their width at the same distance from the start.
    return KindOf(r) == 10 ? int(offsetof(FIG_STKDATA, width)) : int(offsetof(FIG_BARDATA, width));
}
} // namespace

// Points at the width inside the cache, with the height directly behind it, as Fig_SetChartSize
// writes them.
int32_t* Fig_GetChartPartData(const TILE_REF* ref) {
    MORVELL_UTIL* u = U();
    if (!Enter(u, ref, 0x3E7B)) return nullptr;
    uint8_t* c = ChartDataOf(ref);
    if (!c) return Report(u, 0x3E7B, 0xD011), nullptr;
    return reinterpret_cast<int32_t*>(c + SizeOff(ref));
}
void Fig_SetChartSize(TILE_REF* ref, int width, int height) {
    constexpr uint16_t src = 0x3EEA;
    MORVELL_UTIL* u = U();
    if (!Enter(u, ref, src)) return;
    uint8_t* c = ChartDataOf(ref);
    if (!c) return Report(u, src, 0xD011);
    if (width < 0 || height < 0) return Report(u, src, 0xD005);
    // Both numbers are copied as one piece of eight bytes, which needs the height to follow the
    // width without a gap in each of the data records. Both have been checked by then, so no
    // half-changed size remains.
    int32_t wh[2] = {width, height};
    std::memcpy(c + SizeOff(ref), wh, 8);
}
float Fig_GetStkDataFloat(const TILE_REF* ref) {
    return GetF(ref, F_STKFLOAT);
}
void Fig_SetStkDataFloat(TILE_REF* ref, float v) {
    SetF(ref, F_STKFLOAT, v);
}

// ---- Axis parts ----

float Fig_GetAxisFloat1(const TILE_REF* ref, int a) {
    // In the functions for axes, a matters only for a kind 11 tile, where 1 is the second axis. A
    // tile with a single axis part gives the same answer for each a.
    return GetF(ref, F_AXSTART, a);
}
void Fig_SetAxisFloat1(TILE_REF* ref, int a, float v) {
    SetF(ref, F_AXSTART, v, a);
}
float Fig_GetAxisFloat2(const TILE_REF* ref, int a) {
    return GetF(ref, F_AXEND, a);
}
void Fig_SetAxisFloat2(TILE_REF* ref, int a, float v) {
    SetF(ref, F_AXEND, v, a);
}
int Fig_GetAxisInt(const TILE_REF* ref, int a) {
    return Get(ref, F_AXTICKS, a);
}
// The public setters take the axis before the value, but Set takes the value before the axis. Both
// are integers, so the compiler would not notice a swap.
void Fig_SetAxisInt(TILE_REF* ref, int a, int v) {
    Set(ref, F_AXTICKS, v, a);
}
int Fig_GetAxisShort(const TILE_REF* ref, int a) {
    return Get(ref, F_AXLEN, a);
}
// Accepts -32767 for an automatic length besides 0 and more.
void Fig_SetAxisShort(TILE_REF* ref, int a, int v) {
    Set(ref, F_AXLEN, v, a);
}
int Fig_GetAxisBits0(const TILE_REF* ref, int a) {
    return Get(ref, F_AXGRID, a);
}
void Fig_SetAxisBits0(TILE_REF* ref, int a, int v) {
    Set(ref, F_AXGRID, v, a);
}
int Fig_GetAxisBit2(const TILE_REF* ref, int a) {
    return Get(ref, F_AXVERT, a);
}
void Fig_SetAxisBit2(TILE_REF* ref, int a, int on) {
    Set(ref, F_AXVERT, on, a);
}
int Fig_GetAxisBit3(const TILE_REF* ref, int a) {
    return Get(ref, F_AXHILO, a);
}
void Fig_SetAxisBit3(TILE_REF* ref, int a, int on) {
    Set(ref, F_AXHILO, on, a);
}
int Fig_GetAxisBits4(const TILE_REF* ref, int a) {
    return Get(ref, F_AXDEC, a);
}
void Fig_SetAxisBits4(TILE_REF* ref, int a, int v) {
    Set(ref, F_AXDEC, v, a);
}

// ---- Axis-label caches ----

#define ALOFF(m) int(offsetof(FIG_AXISLBL, m))
// Gives the address within the first label cache of the axis, so the caller can read and write the
// area there directly.
int32_t* Fig_GetAxisLblData(const TILE_REF* ref, int a) {
    return FieldAddr<int32_t>(ref, B_AXISLBL, ALOFF(areaWidth), 0x3E53, a);
}
int Fig_GetAxisLblShort12(const TILE_REF* ref, int a) {
    return Get(ref, F_AL_BREADTH, a);
}
void Fig_SetAxisLblShort12(TILE_REF* ref, int a, int v) {
    Set(ref, F_AL_BREADTH, v, a);
}
int Fig_GetAxisLblShort14(const TILE_REF* ref, int a) {
    return Get(ref, F_AL_LENGTH, a);
}
void Fig_SetAxisLblShort14(TILE_REF* ref, int a, int v) {
    Set(ref, F_AL_LENGTH, v, a);
}
int Fig_GetAxisLblShort16(const TILE_REF* ref, int a) {
    return Get(ref, F_AL_COLW, a);
}
void Fig_SetAxisLblShort16(TILE_REF* ref, int a, int v) {
    Set(ref, F_AL_COLW, v, a);
}
TEXTWRAP* Fig_GetAxisLblBlock1(const TILE_REF* ref, int a) {
    return GetBlock<TEXTWRAP>(ref, B_AXISLBL, ALOFF(titleWrap), 0x3E59, a);
}
// The wrap passes to the tile and the previous one is freed, as with the caption wrap.
void Fig_SetAxisLblBlock1(TILE_REF* ref, int a, TEXTWRAP* wrap) {
    SetBlock(ref, B_AXISLBL, ALOFF(titleWrap), 0x3ECE, wrap, a);
}
TEXTWRAP* Fig_GetAxisLblBlock2(const TILE_REF* ref, int a) {
    return GetBlock<TEXTWRAP>(ref, B_AXISLBL, ALOFF(catTitleWrap), 0x3E5A, a);
}
void Fig_SetAxisLblBlock2(TILE_REF* ref, int a, TEXTWRAP* wrap) {
    SetBlock(ref, B_AXISLBL, ALOFF(catTitleWrap), 0x3ECF, wrap, a);
}
TEXTWRAPARRAY* Fig_GetAxisLblWraps(const TILE_REF* ref, int a) {
    return GetBlock<TEXTWRAPARRAY>(ref, B_AXISLBL, ALOFF(wraps), 0x3E5B, a);
}
// Starts with an empty field, unlike the column and row versions: what it held is released even if
// n is 0 or too large. The result is 0 or 66, and a tile without the cache gives 0 because its
// error has been reported already.
int Fig_NewAxisLblWraps(TILE_REF* ref, int a, int n) {
    uint8_t* at = BlockField(ref, B_AXISLBL, ALOFF(wraps), 0x3ED1, a);
    return !at || NewWraps(at, n, true) ? 0 : kProblemRows;
}
int Fig_AddAxisLblWrap(TILE_REF* ref, int a, const TEXTWRAP* wrap) {
    uint8_t* at = BlockField(ref, B_AXISLBL, ALOFF(wraps), 0x3EC2, a);
    if (!at) return 0;
    if (!wrap) return Report(U(), 0x3EC2, 0xD001), 0;
    return AddWrapAt(at, wrap) ? 0 : kProblemRows;
}
void Fig_FreeAxisLblWraps(TILE_REF* ref, int a) {
    if (uint8_t* at = BlockField(ref, B_AXISLBL, ALOFF(wraps), 0x3EC3, a)) FreeWrapsAt(at);
}
void Fig_TrimAxisLblWraps(TILE_REF* ref, int a) {
    if (uint8_t* at = BlockField(ref, B_AXISLBL, ALOFF(wraps), 0x3EC4, a)) TrimWrapsAt(at);
}

// The list keeps its length in slot 0 and the values in slots 1 to that length. For 3, 0, 4, 0 the
// index 2 gives 4, and the index 4 gives 0. No list and an index outside it also read as 0,
// without an error.
int Fig_GetAxisLblListValue(const TILE_REF* ref, int i) {
    uint8_t* at = CutListField(ref, 0x39D3);
    if (!at) return 0;
    auto* list = static_cast<const int16_t*>(LoadPtr(at));
    if (!list) return 0;
    const int n = list[0];
    // The stored length is checked against the block as well: three values need 8 bytes, one slot
    // of 2 bytes more than the values themselves.
    if (i < 1 || i > n || BlkSize(list) < 2L * (n + 1)) return 0;
    return list[i];
}

// The list is made with the first value that is not 0 and has n slots from then on. Later calls
// have to pass the same n, or they report 0xD011.
void Fig_SetAxisLblListValue(TILE_REF* ref, int i, int n, int value) {
    constexpr uint16_t src = 0x39D4;
    MORVELL_UTIL* u = U();
    uint8_t* at = CutListField(ref, src);
    if (!at) return;
    if (n < 1 || i < 1 || i > n) return Report(u, src, 0xD005);
    auto* list = static_cast<int16_t*>(LoadPtr(at));
    if (!list) {
        // A missing list already reads as 0, so there is no need to create one just to store a 0.
        if (value == 0) return;
        list = AllocBlk<int16_t>(u, 2L * (n + 1));
        if (Leave(u, src)) return;
        // Cleared so that the values not yet set read as 0, as they did before the list existed.
        std::memset(list, 0, size_t(2L * (n + 1)));
        list[0] = int16_t(n);
        StorePtr(at, list);
    } else if (list[0] != n || BlkSize(list) < 2L * (n + 1)) {
        return Report(u, src, 0xD011);
    }
    list[i] = int16_t(value);
}

int Fig_GetAxisLblShort36(const TILE_REF* ref, int a) {
    return Get(ref, F_AL_INTERVALS, a);
}
void Fig_SetAxisLblShort36(TILE_REF* ref, int a, int v) {
    Set(ref, F_AL_INTERVALS, v, a);
}
int Fig_GetAxisLblShort38(const TILE_REF* ref, int a) {
    return Get(ref, F_AL_BASETICK, a);
}
// The field is one byte, and the range 0 to 255 makes sure that no value is cut off.
void Fig_SetAxisLblByte38(TILE_REF* ref, int a, int v) {
    Set(ref, F_AL_BASETICK, v, a);
}
float Fig_GetAxisLblFloat1(const TILE_REF* ref, int a) {
    return GetF(ref, F_AL_START, a);
}
void Fig_SetAxisLblFloat1(TILE_REF* ref, int a, float v) {
    SetF(ref, F_AL_START, v, a);
}
float Fig_GetAxisLblFloat2(const TILE_REF* ref, int a) {
    return GetF(ref, F_AL_END, a);
}
void Fig_SetAxisLblFloat2(TILE_REF* ref, int a, float v) {
    SetF(ref, F_AL_END, v, a);
}
// Stores the 32 bits as they are, without a range check; the cast to a signed number and the copy
// in Store do not change them.
void Fig_SetAxisLblValue48(TILE_REF* ref, int a, uint32_t bits) {
    Set(ref, F_AL_BASE, int32_t(bits), a);
}

// ---- Pie charts ----

uint16_t* Fig_GetK9Block80(const TILE_REF* ref) {
    // Needs the kind 9 record only and not a data cache, so it works before the chart has been
    // laid out.
    MORVELL_UTIL* u = U();
    if (!Enter(u, ref, 0x3E75)) return nullptr;
    if (!ref->figPie) return Report(u, 0x3E75, 0xD011), nullptr;
    return reinterpret_cast<uint16_t*>(&ref->figPie->field80);
}
int Fig_GetK9Value82(const TILE_REF* ref) {
    return Get(ref, F_K9DIAM);
}
// Accepts -32767 for automatic, or at least 1; a 0 is refused. Tiles of other kinds read as
// automatic.
void Fig_SetK9Value82(TILE_REF* ref, int v) {
    Set(ref, F_K9DIAM, v);
}
int Fig_GetK9Bit1(const TILE_REF* ref) {
    return Get(ref, F_K9BIT1);
}
void Fig_SetK9Bit1(TILE_REF* ref, int on) {
    Set(ref, F_K9BIT1, on);
}
int Fig_GetK9Bit2(const TILE_REF* ref) {
    return Get(ref, F_K9BIT2);
}
void Fig_SetK9Bit2(TILE_REF* ref, int on) {
    Set(ref, F_K9BIT2, on);
}

// Finds a cell by column a and row b, both counted from 1, in a block stored row by row. With 4
// columns, column 2 of row 3 is cell (3 - 1) * 4 + 2 - 1 = 9, counted from 0. The address points
// into the cache.
uint8_t* Fig_GetK9Cell(const TILE_REF* ref, int a, int b) {
    constexpr uint16_t src = 0x3E05;
    MORVELL_UTIL* u = U();
    if (!Enter(u, ref, src)) return nullptr;
    // ChartDataOf returns another record type for each kind, so the kind has to be tested before
    // the cast.
    auto* c = KindOf(ref) == 9 ? reinterpret_cast<FIG_PIEDATA*>(ChartDataOf(ref)) : nullptr;
    if (!c || !c->cells) return Report(u, src, 0xD011), nullptr;
    const int cols = c->cellCols, rows = c->cellRows;
    if (a < 1 || b < 1 || a > cols || b > rows) return Report(u, src, 0xD005), nullptr;
    const long at = (long(b - 1) * cols + a - 1) * FIG_CELL_SIZE;
    // The sizes are stored apart from the block, so the end of the cell is also checked against
    // the bytes that are really there.
    if (at + FIG_CELL_SIZE > BlkSize(c->cells)) return Report(u, src, 0xD005), nullptr;
    return static_cast<uint8_t*>(c->cells) + at;
}
FIG_PIEDATA* Fig_GetPieData(const TILE_REF* ref) {
    constexpr uint16_t src = 0x3E13;
    MORVELL_UTIL* u = U();
    if (!Enter(u, ref, src)) return nullptr;
    auto* c = KindOf(ref) == 9 ? reinterpret_cast<FIG_PIEDATA*>(ChartDataOf(ref)) : nullptr;
    if (!c) Report(u, src, 0xD011);
    return c;
}
// Goes to the data cache and needs at least 1, whereas Fig_SetK9Value82 writes the record itself
// and may hold the automatic value.
void Fig_SetPieDiameterUsed(TILE_REF* ref, int v) {
    Set(ref, F_PIEDIAM, v);
}
void Fig_SetPieOrigin(TILE_REF* ref, int x, int y) {
    constexpr uint16_t src = 0x3EE9;
    MORVELL_UTIL* u = U();
    if (!Enter(u, ref, src)) return;
    auto* c = KindOf(ref) == 9 ? reinterpret_cast<FIG_PIEDATA*>(ChartDataOf(ref)) : nullptr;
    if (!c) return Report(u, src, 0xD011);
    // Both coordinates are tested before either is stored, so a refused call leaves the old origin
    // whole.
    if (x < 0 || y < 0) return Report(u, src, 0xD005);
    c->originX = x;
    c->originY = y;
}

// ---- Data tables, report-table records, Table + Bar ----

namespace {
TILE_FIG_DATATBL* DataTbl(const TILE_REF* r, uint16_t src) {
    MORVELL_UTIL* u = U();
    if (!Enter(u, r, src)) return nullptr;
    if (!r->figDataTbl) Report(u, src, 0xD011);
    return r->figDataTbl;
}
// The form choice of a data table: i16 form select at 84, i32 first and
// last form at 88 and 92 (in the record's reserved bytes).
void PutChoice(TILE_FIG_DATATBL* d, int16_t formSel, int32_t first, int32_t last) {
    // Copied byte by byte because the fields lie in an array of reserved bytes and not in typed
    // members. Fig_GetK12Choice reads with the same offsets 0, 4 and 8, so the two must change
    // together.
    std::memcpy(d->reserved84, &formSel, 2);
    std::memcpy(d->reserved84 + 4, &first, 4);
    std::memcpy(d->reserved84 + 8, &last, 4);
}
} // namespace

// The options 1 to 3 are bits 5 to 7 of word72, so option 1 has the mask 0x20. An option number
// outside 1 to 3 is reported as 0xD011.
int Fig_GetK12OptBit(const TILE_REF* ref, int n) {
    TILE_FIG_DATATBL* d = DataTbl(ref, 0x3E7D);
    if (!d) return 0;
    if (n < 1 || n > 3) return Report(U(), 0x3E7D, 0xD011), 0;
    return int((d->word72 >> (4 + n)) & 1);
}
void Fig_SetK12OptBit(TILE_REF* ref, int n, int on) {
    TILE_FIG_DATATBL* d = DataTbl(ref, 0x3EC7);
    if (!d) return;
    if (n < 1 || n > 3) return Report(U(), 0x3EC7, 0xD011);
    const uint32_t bit = 1u << (4 + n);
    // The lowest bit of on decides, so 2 clears the option just as 0 does.
    d->word72 = (on & 1) ? (d->word72 | bit) : (d->word72 & ~bit);
}
int Fig_GetK12Value(const TILE_REF* ref, int n) {
    TILE_FIG_DATATBL* d = DataTbl(ref, 0x3E7E);
    if (!d) return 0;
    if (n < 1 || n > 3) return Report(U(), 0x3E7E, 0xD011), 0;
    return d->dtValue[n - 1];
}
void Fig_SetK12Value(TILE_REF* ref, int n, int v) {
    TILE_FIG_DATATBL* d = DataTbl(ref, 0x3EC8);
    if (!d) return;
    if (n < 1 || n > 3) return Report(U(), 0x3EC8, 0xD011);
    d->dtValue[n - 1] = int16_t(v);
}
// Storing a form select resets the range to 0 and 0, and Fig_SetK12Range resets the form select in
// turn. So one of the two choices replaces the other.
void Fig_SetK12FormSel(TILE_REF* ref, int formSel) {
    if (TILE_FIG_DATATBL* d = DataTbl(ref, 0x3EC5)) PutChoice(d, int16_t(formSel), 0, 0);
}
// Each output may be null. The others are written in any case and get zeros when the tile has no
// data table record.
void Fig_GetK12Choice(const TILE_REF* ref, int* formSel, int32_t* first, int32_t* last) {
    int16_t s = 0;
    int32_t a = 0, b = 0;
    if (const TILE_FIG_DATATBL* d = DataTbl(ref, 0x3E7F)) {
        std::memcpy(&s, d->reserved84, 2);
        std::memcpy(&a, d->reserved84 + 4, 4);
        std::memcpy(&b, d->reserved84 + 8, 4);
    }
    if (formSel) *formSel = s;
    if (first) *first = a;
    if (last) *last = b;
}
void Fig_SetK12Range(TILE_REF* ref, int32_t first, int32_t last) {
    TILE_FIG_DATATBL* d = DataTbl(ref, 0x3EC6);
    if (!d) return;
    // A range of one form, with first equal to last, is allowed.
    if (first < 0 || last < first) return Report(U(), 0x3EC6, 0xD011);
    PutChoice(d, 0, first, last);
}
// Returns the part that the reference already points to and makes no copy. Null always comes with
// an error, either an earlier one or 0xD011.
void* Fig_GetPartBlockA(const TILE_REF* ref) {
    MORVELL_UTIL* u = U();
    if (!Enter(u, ref, 0x3EE5)) return nullptr;
    if (!ref->lineList) Report(u, 0x3EE5, 0xD011);
    return ref->lineList;
}
void* Fig_GetPartBlockB(const TILE_REF* ref) {
    MORVELL_UTIL* u = U();
    if (!Enter(u, ref, 0x3EE6)) return nullptr;
    if (!ref->rptTable) Report(u, 0x3EE6, 0xD011);
    return ref->rptTable;
}

int Fig_GetK13Range(const TILE_REF* ref, float* left, float* right) {
    // Both outputs are required; if one is missing, the other is not touched either. In all other
    // cases both are filled, with the empty number unless a range is stored. No error is reported.
    if (!left || !right) return 0;
    const float empty = Tile_EmptyNumber();
    *left = *right = empty;
    if (Pending(U()) || !ref || !ref->figTblBar) return 0;
    uint32_t a, b;
    std::memcpy(&a, &ref->figTblBar->number96, 4);
    std::memcpy(&b, &ref->figTblBar->number100, 4);
    // Compared as bits and not as floats, so exactly that one pattern counts as empty whatever
    // number it stands for. One empty end is enough to make the whole range empty.
    if (a == TILE_EMPTY_NUMBER_BITS || b == TILE_EMPTY_NUMBER_BITS) return 0;
    *left = ref->figTblBar->number96;
    *right = ref->figTblBar->number100;
    return 1;
}
void Fig_SetK13Range(TILE_REF* ref, float left, float right) {
    // Does nothing, and reports nothing, on a tile that is not of this kind. The ends are stored
    // as given, with no check that left is below right.
    if (Pending(U()) || !ref || !ref->figTblBar) return;
    ref->figTblBar->number96 = left;
    ref->figTblBar->number100 = right;
}
