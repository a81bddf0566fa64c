// Codecs of the tile records: every field in stored order, pointers as 4 zero
// bytes. The field order below is the layout of tile_rcd.h.
#include "tiles/tile_rcd.h"
#include "tiles/tile_rcd_layouts.h"

#include "platform/base/fields.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

// Builds the float from its bit pattern with memcpy: a pointer cast would break the aliasing
// rules, and a plain conversion would turn the integer's value into a number instead of keeping
// its bits.
float Tile_EmptyNumber() {
    float f;
    std::memcpy(&f, &TILE_EMPTY_NUMBER_BITS, 4);
    return f;
}

namespace {

// The two sizes of one record kind: stored is the byte count of the encoded form, mem the size of
// the struct in this build. They may differ because a pointer takes 4 bytes when stored but the
// platform's pointer size in memory, so one must not stand in for the other when buffers are
// sized.
struct KindSizes {
    size_t stored;
    size_t mem;
};

// Indexed by the kind number, with entry 0 as a filler so that kinds 1 to 16 need no offset. The
// order must agree with the cases of WithKind and with kRcdNames. The stored sizes are written by
// hand and must equal the sum of the matching Fields description; for kind 16 that is
// 1+1+2+1+1+2+4+4+4+4 = 24.
const KindSizes kSizes[17] = {
    {0, 0},
    {132, sizeof(TILE_PAGE_GRAPHIC)},
    {356, sizeof(TILE_GRID)},
    {148, sizeof(TILE_INLINE)},
    {156, sizeof(TILE_QST)},
    {204, sizeof(TILE_QST_BOXES)},
    {88, sizeof(TILE_FIG_TEXT)},
    {80, sizeof(TILE_FIG_TABLE)},
    {108, sizeof(TILE_FIG_BAR)},
    {88, sizeof(TILE_FIG_PIE)},
    {108, sizeof(TILE_FIG_BAR2)},
    {116, sizeof(TILE_FIG_CMPGRP)},
    {120, sizeof(TILE_FIG_DATATBL)},
    {108, sizeof(TILE_FIG_TBLBAR)},
    {108, sizeof(TILE_FIG_LINE)},
    {120, sizeof(TILE_RPT_GRAPHIC)},
    {24, sizeof(TILE_SMALL)},
};

} // namespace

// The stored layouts, one description each for the reader, the writer and
// the layout listing. Pointer fields are run-time: 4 zero bytes stored.

template <class IO> void Fields(IO& io, TILE_RECT& p) {
    // Four 32-bit values, 16 stored bytes. The order of the calls is the stored order here and in
    // the other descriptions, so swapping two lines changes the format even where the total stays
    // the same.
    io.I32("left", p.left);
    io.I32("top", p.top);
    io.I32("right", p.right);
    io.I32("bottom", p.bottom);
}

// Takes 16 stored bytes: four 16-bit words, then two 32-bit colours. The reserved word is listed
// too, since leaving it out would move both colours down by 2 bytes.
template <class IO> void Fields(IO& io, TILE_OUTLINE& o) {
    io.U16("flags", o.flags);
    io.I16("inset", o.inset);
    io.I16("lineWidth", o.lineWidth);
    io.U16("reserved6", o.reserved6);
    io.U32("bgColour", o.bgColour);
    io.U32("lineColour", o.lineColour);
}

// Takes 64 stored bytes in whichever record embeds it. The numbers in names such as reserved50 and
// cache52 are offsets within this part, not within the whole record: inside a kind 3 record, whose
// head takes 84 bytes, cache52 lands at 136.
template <class IO> void Fields(IO& io, TILE_GRAPHIC& g) {
    io.Bytes("reserved0", g.reserved0);
    io.U16("flags", g.flags);
    io.I16("height", g.height);
    io.I16("picWidth", g.picWidth);
    io.I16("picHeight", g.picHeight);
    io.I16("angle", g.angle);
    io.U16("sizing", g.sizing);
    ZQ_PTR(io, "text", g.text);
    io.I16("leftIndent", g.leftIndent);
    io.I16("firstIndent", g.firstIndent);
    io.I16("calcLeftIndent", g.calcLeftIndent);
    io.I16("calcFirstIndent", g.calcFirstIndent);
    io.I16("textStyle", g.textStyle);
    io.U16("reserved50", g.reserved50);
    ZQ_PTR(io, "cache52", g.cache52);
    ZQ_PTR(io, "cache56", g.cache56);
    io.I16("picNum", g.picNum);
    io.U16("reserved62", g.reserved62);
}

// The common head of kinds 2 to 5, 84 stored bytes. The kind byte has to stay first, because
// Tile_RcdKind and Tile_DecodeRcd read the first byte to choose the record type before anything
// else is known.
template <class IO> void Fields(IO& io, TILE_QHEAD& h) {
    io.U8("kind", h.kind);
    io.Bytes("reserved1", h.reserved1);
    io.Sub("pos", h.pos);
    io.Sub("contents", h.contents);
    io.U16("flags", h.flags);
    io.U16("flags2", h.flags2);
    io.Array("outlineNum", h.outlineNum);
    io.I16("section", h.section);
    io.I16("width", h.width);
    io.I16("downFromTop", h.downFromTop);
    io.Sub("outline", h.outline);
    ZQ_PTR(io, "cache72", h.cache72);
    io.U32("reserved76", h.reserved76);
    ZQ_PTR(io, "cache80", h.cache80);
}

// Ten 16-bit fields and two pointers, 20 + 8 = 28 stored bytes. The calculated indents are stored
// along with the set ones, so they belong to the format and cannot be dropped as derived values.
template <class IO> void Fields(IO& io, QTEXT_PARA& p) {
    io.U16("just", p.just);
    io.I16("leftIndent", p.leftIndent);
    io.I16("firstIndent", p.firstIndent);
    io.I16("rightIndent", p.rightIndent);
    io.I16("calcLeftIndent", p.calcLeftIndent);
    io.I16("calcFirstIndent", p.calcFirstIndent);
    io.I16("calcRightIndent", p.calcRightIndent);
    io.I16("layoutA", p.layoutA);
    io.I16("layoutB", p.layoutB);
    io.I16("textStyle", p.textStyle);
    ZQ_PTR(io, "cache20", p.cache20);
    ZQ_PTR(io, "cache24", p.cache24);
}

// Takes 36 stored bytes. ansHeight is 32 bits wide while the widths and indents beside it are 16,
// so the field types cannot be evened out without changing the size of kinds 4 and 5.
template <class IO> void Fields(IO& io, ANS_AREA& a) {
    io.U16("flags", a.flags);
    io.I16("labelStyle", a.labelStyle);
    io.Sub("rect", a.rect);
    io.I16("areaSize", a.areaSize);
    io.I16("indent", a.indent);
    io.I16("calcIndent", a.calcIndent);
    io.I16("ansWidth", a.ansWidth);
    io.I32("ansHeight", a.ansHeight);
    ZQ_PTR(io, "boxRects", a.boxRects);
}

template <class IO> void Fields(IO& io, QST_TAIL& t) {
    io.I16("entryWidth", t.entryWidth);
    io.U16("reserved2", t.reserved2);
}

// Takes 52 stored bytes, against 4 for QST_TAIL; that difference of 48 is what separates kind 5
// (204) from kind 4 (156). The last four fields are single bytes that together fill one 32-bit
// slot, so reserved51 is needed to end on 52.
template <class IO> void Fields(IO& io, BOX_LAYOUT& b) {
    io.I16("boxStep", b.boxStep);
    io.I16("firstBox", b.firstBox);
    io.I16("usedStep", b.usedStep);
    io.U16("reserved6", b.reserved6);
    io.I16("entryWidth", b.entryWidth);
    io.I16("layout10", b.layout10);
    ZQ_PTR(io, "textWrap", b.textWrap);
    io.U32("flags", b.flags);
    io.I16("layout20", b.layout20);
    io.I16("layout22", b.layout22);
    io.I32("layout24", b.layout24);
    io.U32("reserved28", b.reserved28);
    ZQ_PTR(io, "boxOrder", b.boxOrder);
    ZQ_PTR(io, "boxBits1", b.boxBits1);
    ZQ_PTR(io, "boxBits2", b.boxBits2);
    ZQ_PTR(io, "listBuf", b.listBuf);
    io.U8("naPlace", b.naPlace);
    io.U8("otherPlace", b.otherPlace);
    io.U8("noAnsPlace", b.noAnsPlace);
    io.U8("reserved51", b.reserved51);
}

// Not embedded in a tile record, which holds just a pointer to it; it is encoded and decoded on
// its own through the Anchor pair of TILE_SUB_CODEC. The tail of the block goes through as plain
// bytes.
template <class IO> void Fields(IO& io, TILE_ANCHOR& a) {
    ZQ_PTR(io, "util", a.util);
    io.U32("flags", a.flags);
    io.I16("lineWeight", a.lineWeight);
    io.Bytes("rest", a.rest);
}

// The common head of the report kinds 6 to 15, 56 stored bytes, again with the kind byte first. It
// carries the outline at offset 12, so the fields after it start at 28; a change here moves the
// contents of ten record kinds at once.
template <class IO> void Fields(IO& io, FIG_TILE& h) {
    io.U8("kind", h.kind);
    io.U8("reserved1", h.reserved1);
    io.I16("figNum", h.figNum);
    io.U32("flags", h.flags);
    io.U32("flags2", h.flags2);
    io.Sub("outline", h.outline);
    io.I16("section", h.section);
    io.I16("width", h.width);
    io.I16("downFromTop", h.downFromTop);
    io.I16("indent", h.indent);
    io.I16("captionStyle", h.captionStyle);
    io.I16("textStyle", h.textStyle);
    io.I16("noteStyle", h.noteStyle);
    io.I16("titleStyle", h.titleStyle);
    ZQ_PTR(io, "breakLists", h.breakLists);
    ZQ_PTR(io, "extra", h.extra);
    ZQ_PTR(io, "layouts", h.layouts);
}

template <class IO> void Fields(IO& io, FIG_VALPART& v) {
    io.U32("word0", v.word0);
    io.U32("word1", v.word1);
    ZQ_PTR(io, "entries", v.entries);
}

template <class IO> void Fields(IO& io, FIG_CHARTPART& c) {
    io.U32("word0", c.word0);
    ZQ_PTR(io, "entries", c.entries);
}

// Takes 20 stored bytes. The range ends are 32-bit floats and go through F32, while ticks and
// length are 16-bit integers that share one 32-bit slot ahead of them.
template <class IO> void Fields(IO& io, FIG_AXISPART& a) {
    io.U32("word0", a.word0);
    io.I16("ticks", a.ticks);
    io.I16("length", a.length);
    io.F32("start", a.start);
    io.F32("end", a.end);
    ZQ_PTR(io, "entries", a.entries);
}

// The flags go through UnkeptBits with LINE_LIST_BLOCKS named apart, not through a plain U32: the
// blocks pointer is run-time and is stored as zeros, so that bit is treated differently from the
// rest of the word.
template <class IO> void Fields(IO& io, LINE_LIST& l) {
    ZQ_PTR(io, "util", l.util);
    io.UnkeptBits("flags", l.flags, uint32_t(LINE_LIST_BLOCKS));
    ZQ_PTR(io, "blocks", l.blocks);
}

// Takes 16 stored bytes and follows the pattern of LINE_LIST: RPT_TABLE_GRIDS is singled out in
// the flags because the grids pointer itself is not stored.
template <class IO> void Fields(IO& io, RPT_TABLE& t) {
    ZQ_PTR(io, "util", t.util);
    io.UnkeptBits("flags", t.flags, uint32_t(RPT_TABLE_GRIDS));
    io.U16("padding", t.padding);
    io.U16("gap", t.gap);
    ZQ_PTR(io, "grids", t.grids);
}

// Does not use TILE_QHEAD but has a shorter opening of its own, 48 bytes with the outline. After
// it come the graphic (64), the painted rectangle (16) and the anchor pointer (4), which gives
// 132.
template <class IO> void Fields(IO& io, TILE_PAGE_GRAPHIC& t) {
    io.U8("kind", t.kind);
    io.Bytes("reserved1", t.reserved1);
    io.Sub("pos", t.pos);
    io.U16("flags", t.flags);
    io.U16("flags2", t.flags2);
    io.I16("width", t.width);
    io.U16("reserved30", t.reserved30);
    io.Sub("outline", t.outline);
    io.Sub("graphic", t.graphic);
    io.Sub("painted", t.painted);
    // In a file the anchor's block follows the record and its text.
    ZQ_PTR_MARK(io, "anchor", t.anchor);
}

// The longest record, 356 stored bytes. It has runs of pointers between the plain fields; each
// pointer counts 4 bytes here whatever its size in memory, so offsets must be worked out from this
// list and not from the struct.
template <class IO> void Fields(IO& io, TILE_GRID& g) {
    io.Sub("head", g.head);
    io.U16("gridWord", g.gridWord);
    io.I16("gridNum", g.gridNum);
    io.I16("rowCount", g.rowCount);
    io.U16("reserved90", g.reserved90);
    ZQ_PTR(io, "rowList", g.rowList);
    ZQ_PTR(io, "p96", g.p96);
    io.I16("colCount", g.colCount);
    io.U16("reserved102", g.reserved102);
    ZQ_PTR(io, "colList", g.colList);
    ZQ_PTR(io, "p108", g.p108);
    ZQ_PTR(io, "p112", g.p112);
    ZQ_PTR(io, "colAnsAreas", g.colAnsAreas);
    ZQ_PTR(io, "colTails", g.colTails);
    ZQ_PTR(io, "colBoxes", g.colBoxes);
    io.U16("reserved128", g.reserved128);
    io.I16("labelStyle", g.labelStyle);
    io.I16("headStyle", g.headStyle);
    io.I16("size134", g.size134);
    // Eleven pointers at 4 bytes each fill offsets 136 to 180, where scaleStyle starts. The count
    // is part of the layout: one more or less would shift the remaining fields by 4 bytes.
    ZQ_PTRS(io, "p136", g.p136, 11);
    io.I16("scaleStyle", g.scaleStyle);
    io.I16("colHeadStyle", g.colHeadStyle);
    io.U16("gridFlags", g.gridFlags);
    io.U16("reserved186", g.reserved186);
    ZQ_PTRS(io, "p188", g.p188, 7);
    io.U32("reserved216", g.reserved216);
    ZQ_PTR(io, "p220", g.p220);
    io.U32("reserved224", g.reserved224);
    ZQ_PTR(io, "text228", g.text228);
    io.I16("textLeftIndent", g.textLeftIndent);
    io.I16("textFirstIndent", g.textFirstIndent);
    io.I16("textCalcLeftIndent", g.textCalcLeftIndent);
    io.I16("textCalcFirstIndent", g.textCalcFirstIndent);
    io.I16("value240", g.value240);
    io.U16("optionA", g.optionA);
    ZQ_PTR(io, "p244", g.p244);
    ZQ_PTR(io, "p248", g.p248);
    io.U16("reserved252", g.reserved252);
    io.U16("optionB", g.optionB);
    io.I16("extraLeftIndent", g.extraLeftIndent);
    io.I16("extraFirstIndent", g.extraFirstIndent);
    io.I16("extraCalcLeftIndent", g.extraCalcLeftIndent);
    io.I16("extraCalcFirstIndent", g.extraCalcFirstIndent);
    io.I16("value264", g.value264);
    io.U16("reserved266", g.reserved266);
    ZQ_PTR(io, "p268", g.p268);
    // The fields above add up to exactly 272, as p268 is the pointer that ends there. Fields added
    // or removed earlier in the grid have to leave this sum as it is.
    io.At(272);
    io.I16("extraBand", g.extraBand);
    io.Bytes("reserved274", g.reserved274);
    io.I16("size278", g.size278);
    io.U16("reserved280", g.reserved280);
    io.I16("size282", g.size282);
    io.Bytes("reserved284", g.reserved284);
    io.U16("boxStyle", g.boxStyle);
    // A second fixed point after the byte run reserved284: boxStyle takes 296 and 297, so the next
    // field begins at 298 and lineColour falls on 300.
    io.At(298);
    io.U16("reserved298", g.reserved298);
    io.U32("lineColour", g.lineColour);
    io.Array("tintColours", g.tintColours);
    io.U16("optionC", g.optionC);
    io.I16("value314", g.value314);
    io.U32("reserved316", g.reserved316);
    ZQ_PTRS(io, "p320", g.p320, 7);
    io.I16("size348", g.size348);
    io.U16("reserved350", g.reserved350);
    io.I16("qRowIndent", g.qRowIndent);
    io.I16("headRowIndent", g.headRowIndent);
}

template <class IO> void Fields(IO& io, TILE_INLINE& t) {
    io.Sub("head", t.head);
    io.Sub("graphic", t.graphic);
}

namespace {
// The first 152 stored bytes of kinds 4 and 5 are the same: head 84, question number and reserved
// word 4, paragraph 28, answer area 36. Keeping them in one template means that a change reaches
// both kinds, which then differ in their last part alone.
template <class IO, class Q> void QstCommon(IO& io, Q& q) {
    io.Sub("head", q.head);
    io.I16("qstNum", q.qstNum);
    io.U16("reserved86", q.reserved86);
    io.Sub("para", q.para);
    io.Sub("ans", q.ans);
}
} // namespace

template <class IO> void Fields(IO& io, TILE_QST& q) {
    QstCommon(io, q);
    io.Sub("tail", q.tail);
}

template <class IO> void Fields(IO& io, TILE_QST_BOXES& q) {
    QstCommon(io, q);
    io.Sub("box", q.box);
}

template <class IO> void Fields(IO& io, TILE_FIG_TEXT& t) {
    io.Sub("head", t.head);
    io.Sub("val", t.val);
    io.Sub("lines", t.lines);
    io.U32("word80", t.word80);
    io.U32("reserved84", t.reserved84);
}

// Takes 56 + 12 for the head and value part, then 12 more, 80 in total. This entries pointer is
// separate from the one inside the value part.
template <class IO> void Fields(IO& io, TILE_FIG_TABLE& t) {
    io.Sub("head", t.head);
    io.Sub("val", t.val);
    io.U32("word68", t.word68);
    io.I16("value72", t.value72);
    io.I16("value74", t.value74);
    ZQ_PTR(io, "entries", t.entries);
}

// Here the extra word comes after the parts, at 96, while kinds 10 and 14 have theirs at 56, ahead
// of them. All three total 108 bytes, so the size check cannot tell them apart and only the kind
// byte picks the right order.
template <class IO> void Fields(IO& io, TILE_FIG_BAR& t) {
    io.Sub("head", t.head);
    io.Sub("val", t.val);
    io.Sub("chart", t.chart);
    io.Sub("axis", t.axis);
    io.U32("word96", t.word96);
    io.I16("chartValue", t.chartValue);
    io.U16("reserved102", t.reserved102);
    ZQ_PTR(io, "entries", t.entries);
}

template <class IO> void Fields(IO& io, TILE_FIG_PIE& t) {
    io.Sub("head", t.head);
    io.U32("word56", t.word56);
    io.Sub("val", t.val);
    io.Sub("chart", t.chart);
    io.I16("field80", t.field80);
    io.I16("value82", t.value82);
    ZQ_PTR(io, "entries", t.entries);
}

namespace {
// Kinds 10 and 14 have the same stored layout but separate struct types, so the field list is
// shared as a template. Both types must keep these member names for it to compile.
template <class IO, class T> void BarLine(IO& io, T& t) {
    io.Sub("head", t.head);
    io.U32("word56", t.word56);
    io.Sub("val", t.val);
    io.Sub("chart", t.chart);
    io.Sub("axis", t.axis);
    io.I16("chartValue", t.chartValue);
    io.U16("reserved102", t.reserved102);
    ZQ_PTR(io, "entries", t.entries);
}
} // namespace

template <class IO> void Fields(IO& io, TILE_FIG_BAR2& t) {
    BarLine(io, t);
}

template <class IO> void Fields(IO& io, TILE_FIG_LINE& t) {
    BarLine(io, t);
}

// Unlike the bar and line kinds it has no value part and two axis parts, so the sum is
// 56+4+8+20+20+2+2+4 = 116.
template <class IO> void Fields(IO& io, TILE_FIG_CMPGRP& t) {
    io.Sub("head", t.head);
    io.U32("word56", t.word56);
    io.Sub("chart", t.chart);
    io.Sub("axis1", t.axis1);
    io.Sub("axis2", t.axis2);
    io.I16("chartValue", t.chartValue);
    io.U16("reserved110", t.reserved110);
    ZQ_PTR(io, "entries", t.entries);
}

// Embeds both a table part at 56 and a line list at 96. The three-value array dtValue and the
// bytes of reserved84 bridge the gap between them, so resizing either moves the line list.
template <class IO> void Fields(IO& io, TILE_FIG_DATATBL& t) {
    io.Sub("head", t.head);
    io.Sub("table", t.table);
    io.U32("word72", t.word72);
    io.U16("field76", t.field76);
    io.Array("dtValue", t.dtValue);
    io.Bytes("reserved84", t.reserved84);
    io.Sub("lines", t.lines);
    io.I16("value108", t.value108);
    io.I16("value110", t.value110);
    io.U16("field112", t.field112);
    io.I16("value114", t.value114);
    io.I16("value116", t.value116);
    io.U16("reserved118", t.reserved118);
}

// Ends without an entries pointer. Its 108 bytes equal those of kinds 8, 10 and 14, another case
// where the length alone does not identify the record.
template <class IO> void Fields(IO& io, TILE_FIG_TBLBAR& t) {
    io.Sub("head", t.head);
    io.Sub("table", t.table);
    io.Sub("val", t.val);
    io.U32("word84", t.word84);
    io.U32("value88", t.value88);
    io.U32("reserved92", t.reserved92);
    io.F32("number96", t.number96);
    io.F32("number100", t.number100);
    io.U32("value104", t.value104);
}

template <class IO> void Fields(IO& io, TILE_RPT_GRAPHIC& t) {
    io.Sub("head", t.head);
    io.Sub("graphic", t.graphic);
}

// The smallest record and the only one that embeds no other part. Its kind byte still comes first,
// so it can be dispatched like the others.
template <class IO> void Fields(IO& io, TILE_SMALL& t) {
    io.U8("kind", t.kind);
    io.U8("reserved1", t.reserved1);
    io.U16("cell2", t.cell2);
    io.U8("cell4", t.cell4);
    io.U8("cell5", t.cell5);
    io.U16("flags", t.flags);
    io.U32("cell8", t.cell8);
    io.U32("reserved12", t.reserved12);
    ZQ_PTR(io, "text", t.text);
    ZQ_PTR(io, "block", t.block);
}

namespace {

template <class T> void EncodeAs(const T& rec, uint8_t* out, size_t n) {
    pbase::WriteFields(out, n, rec);
}
// marks is optional: the part decoders leave it null, while Tile_DecodeRcd hands on its caller's
// pointer.
template <class T> void DecodeAs(const uint8_t* in, size_t n, T& rec, uint32_t* marks = nullptr) {
    pbase::ReadFields(in, n, rec, marks);
}

// Calls f with the record typed by its kind.
template <class F> bool WithKind(int kind, void* rcd, F&& f) {
    // The kind is taken on trust: rcd must point to a struct of exactly that type, since the cast
    // is not checked. For a kind outside 1 to 16, f is not called and the result is false. A new
    // kind needs a case here as well as entries in kSizes and kRcdNames.
    switch (kind) {
    case 1:
        f(*static_cast<TILE_PAGE_GRAPHIC*>(rcd));
        return true;
    case 2:
        f(*static_cast<TILE_GRID*>(rcd));
        return true;
    case 3:
        f(*static_cast<TILE_INLINE*>(rcd));
        return true;
    case 4:
        f(*static_cast<TILE_QST*>(rcd));
        return true;
    case 5:
        f(*static_cast<TILE_QST_BOXES*>(rcd));
        return true;
    case 6:
        f(*static_cast<TILE_FIG_TEXT*>(rcd));
        return true;
    case 7:
        f(*static_cast<TILE_FIG_TABLE*>(rcd));
        return true;
    case 8:
        f(*static_cast<TILE_FIG_BAR*>(rcd));
        return true;
    case 9:
        f(*static_cast<TILE_FIG_PIE*>(rcd));
        return true;
    case 10:
        f(*static_cast<TILE_FIG_BAR2*>(rcd));
        return true;
    case 11:
        f(*static_cast<TILE_FIG_CMPGRP*>(rcd));
        return true;
    case 12:
        f(*static_cast<TILE_FIG_DATATBL*>(rcd));
        return true;
    case 13:
        f(*static_cast<TILE_FIG_TBLBAR*>(rcd));
        return true;
    case 14:
        f(*static_cast<TILE_FIG_LINE*>(rcd));
        return true;
    case 15:
        f(*static_cast<TILE_RPT_GRAPHIC*>(rcd));
        return true;
    case 16:
        f(*static_cast<TILE_SMALL*>(rcd));
        return true;
    default:
        return false;
    }
}

} // namespace

// The result 0 doubles as the test for an unknown kind in the encoder and decoder. The range check
// comes before the lookup, so kinds such as 40, which six bits can hold, do not index past the
// table.
size_t Tile_RcdSize(int kind) {
    return kind >= 1 && kind <= 16 ? kSizes[kind].stored : 0;
}

// The size to allocate for a record before decoding into it; the stored size can be too small
// because pointers may be wider in memory.
size_t Tile_RcdMemSize(int kind) {
    return kind >= 1 && kind <= 16 ? kSizes[kind].mem : 0;
}

// Keeps the low six bits of the first byte, so 0xC5 gives kind 5. The upper two bits are ignored
// for the choice of type but remain in the record's kind field. Null gives 0, which has no size,
// and so Tile_EncodeRcd returns 0 for it without a test of its own.
int Tile_RcdKind(const void* rcd) {
    return rcd ? (*static_cast<const uint8_t*>(rcd) & 0x3F) : 0;
}

// Generates an encode and decode pair for one part. These functions take no buffer length and
// report nothing: the caller must supply at least Size bytes, and Size has to match what the
// part's Fields description adds up to.
#define TILE_SUB_CODEC(Name, Type, Size)                                                           \
    void Tile_Encode##Name(const Type& r, uint8_t* out) {                                          \
        EncodeAs(r, out, Size);                                                                    \
    }                                                                                              \
    void Tile_Decode##Name(const uint8_t* in, Type& r) {                                           \
        DecodeAs(in, Size, r);                                                                     \
    }

TILE_SUB_CODEC(Pos, TILE_POS, TILE_POS_SIZE)
TILE_SUB_CODEC(Outline, TILE_OUTLINE, TILE_OUTLINE_SIZE)
TILE_SUB_CODEC(Graphic, TILE_GRAPHIC, TILE_GRAPHIC_SIZE)
TILE_SUB_CODEC(QHead, TILE_QHEAD, TILE_QHEAD_SIZE)
TILE_SUB_CODEC(TextPara, QTEXT_PARA, QTEXT_PARA_SIZE)
TILE_SUB_CODEC(AnsArea, ANS_AREA, ANS_AREA_SIZE)
TILE_SUB_CODEC(QstTail, QST_TAIL, QST_TAIL_SIZE)
TILE_SUB_CODEC(BoxLayout, BOX_LAYOUT, BOX_LAYOUT_SIZE)
TILE_SUB_CODEC(RHead, FIG_TILE, FIG_TILE_SIZE)
TILE_SUB_CODEC(Anchor, TILE_ANCHOR, TILE_ANCHOR_SIZE)
TILE_SUB_CODEC(LineList, LINE_LIST, LINE_LIST_SIZE)
TILE_SUB_CODEC(RptTable, RPT_TABLE, RPT_TABLE_SIZE)

size_t Tile_EncodeRcd(const void* rcd, uint8_t* out, size_t outSize) {
    // Returns the bytes written, or 0 with nothing written when the kind is unknown, out is null
    // or the room is too small. A larger buffer is accepted: a kind 16 record in a 100-byte buffer
    // fills 24 and returns 24.
    int kind = Tile_RcdKind(rcd);
    size_t n = Tile_RcdSize(kind);
    if (!n || !out || outSize < n) return 0;
    // The cast only satisfies WithKind, which takes a non-const pointer for the decoder's sake;
    // EncodeAs receives the record as const.
    WithKind(kind, const_cast<void*>(rcd), [&](auto& rec) { EncodeAs(rec, out, n); });
    return n;
}

int Tile_DecodeRcd(const uint8_t* in, size_t size, void* rcd, uint32_t* marks) {
    // Cleared before the checks, so the caller sees no stale marks when decoding is refused.
    if (marks) *marks = 0;
    if (!in || !rcd || size < 1) return 0xD005;
    // The type comes from the stored bytes, not from the caller, so rcd must already have
    // Tile_RcdMemSize of this kind available. That cannot be checked here; callers have to look at
    // the first byte themselves before allocating.
    int kind = in[0] & 0x3F;
    size_t n = Tile_RcdSize(kind);
    if (!n) return 0xD005;
    // Stricter than the encoder: the length must match exactly, so 25 bytes for kind 16 are
    // refused with 0xD011 just as 23 are. An unknown kind has already been refused with 0xD005,
    // and in both cases rcd is left untouched.
    if (size != n) return 0xD011;
    WithKind(kind, rcd, [&](auto& rec) { DecodeAs(in, n, rec, marks); });
    return 0;
}

namespace {
// Parallel to kSizes, with the same unused entry 0; Tile_RcdLayouts looks the heading up by kind.
const char* const kRcdNames[17] = {
    "",
    "TILE_PAGE_GRAPHIC (kind 1)",
    "TILE_GRID (kind 2)",
    "TILE_INLINE (kind 3)",
    "TILE_QST (kind 4)",
    "TILE_QST_BOXES (kind 5)",
    "TILE_FIG_TEXT (kind 6)",
    "TILE_FIG_TABLE (kind 7)",
    "TILE_FIG_BAR (kind 8)",
    "TILE_FIG_PIE (kind 9)",
    "TILE_FIG_BAR2 (kind 10)",
    "TILE_FIG_CMPGRP (kind 11)",
    "TILE_FIG_DATATBL (kind 12)",
    "TILE_FIG_TBLBAR (kind 13)",
    "TILE_FIG_LINE (kind 14)",
    "TILE_RPT_GRAPHIC (kind 15)",
    "TILE_SMALL (kind 16)",
};
} // namespace

std::string Tile_RcdLayouts() {
    std::string out;
    // The argument serves to deduce the type; its value is not used.
    auto one = [&](const char* name, auto rec) { out += pbase::LayoutText<decltype(rec)>(name); };
    one("TILE_POS", TILE_POS{});
    one("TILE_RECT", TILE_RECT{});
    one("TILE_OUTLINE", TILE_OUTLINE{});
    one("TILE_GRAPHIC", TILE_GRAPHIC{});
    one("TILE_QHEAD", TILE_QHEAD{});
    one("QTEXT_PARA", QTEXT_PARA{});
    one("ANS_AREA", ANS_AREA{});
    one("QST_TAIL", QST_TAIL{});
    one("BOX_LAYOUT", BOX_LAYOUT{});
    one("TILE_ANCHOR", TILE_ANCHOR{});
    one("FIG_TILE", FIG_TILE{});
    one("FIG_VALPART", FIG_VALPART{});
    one("FIG_CHARTPART", FIG_CHARTPART{});
    one("FIG_AXISPART", FIG_AXISPART{});
    one("LINE_LIST", LINE_LIST{});
    one("RPT_TABLE", RPT_TABLE{});
    for (int kind = 1; kind <= 16; kind++) {
        // Rounds the struct size up to whole max_align_t units, so the memory is aligned for
        // whichever record type WithKind casts it to. With 16-byte units a 100-byte struct gets
        // (100 + 15) / 16 = 7 units, 112 bytes. The vector also zeroes it, so the lister is not
        // given uninitialised memory.
        std::vector<std::max_align_t> mem((Tile_RcdMemSize(kind) + sizeof(std::max_align_t) - 1) /
                                          sizeof(std::max_align_t));
        WithKind(kind, mem.data(), [&](auto& rec) {
            pbase::FieldLister l;
            Fields(l, rec);
            out += pbase::FieldsText(kRcdNames[kind], l);
            // Compares the sum of the listed fields with the handwritten size in kSizes. If
            // reserved86 were taken out of QstCommon, for instance, kind 4 would list 154 bytes
            // and the note would show 156. The difference is reported in the text and does not
            // stop the listing.
            if (l.Pos() != Tile_RcdSize(kind))
                out += "  (stored size differs: " + std::to_string(Tile_RcdSize(kind)) + ")\n";
        });
    }
    return out;
}
