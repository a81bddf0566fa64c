// Codecs of the tile records: every field in stored order, pointers as 4 zero
// bytes. The field order below is the layout of tile_rcd.h.
#include "tiles/tile_rcd.h"

#include "platform/base/codec.h"

#include <cstring>

using pbase::ByteReader;
using pbase::SpanWriter;

float Tile_EmptyNumber() {
    float f;
    std::memcpy(&f, &TILE_EMPTY_NUMBER_BITS, 4);
    return f;
}

namespace {

struct KindSizes {
    size_t stored;
    size_t mem;
};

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

// A pointer field: 4 zero bytes out, null in.
void PutPtr(SpanWriter& w) {
    w.U32(0);
}
// Null of any pointer type, for decoding a pointer field.
struct NullPtr {
    template <class T> operator T*() const { return nullptr; }
};
NullPtr GetPtr(ByteReader& r) {
    r.Skip(4);
    return {};
}
P_MORVELL_UTIL GetHolder(ByteReader& r) {
    r.Skip(4);
    return P_MORVELL_UTIL{nullptr};
}

void Put(SpanWriter& w, const TILE_POS& p) {
    w.I32(p.page);
    w.I32(p.left);
    w.I32(p.top);
    w.I32(p.right);
    w.I32(p.bottom);
}
void Get(ByteReader& r, TILE_POS& p) {
    p.page = r.I32();
    p.left = r.I32();
    p.top = r.I32();
    p.right = r.I32();
    p.bottom = r.I32();
}

void Put(SpanWriter& w, const TILE_RECT& p) {
    w.I32(p.left);
    w.I32(p.top);
    w.I32(p.right);
    w.I32(p.bottom);
}
void Get(ByteReader& r, TILE_RECT& p) {
    p.left = r.I32();
    p.top = r.I32();
    p.right = r.I32();
    p.bottom = r.I32();
}

void Put(SpanWriter& w, const TILE_OUTLINE& o) {
    w.U16(o.flags);
    w.I16(o.inset);
    w.I16(o.lineWidth);
    w.U16(o.reserved6);
    w.U32(o.bgColour);
    w.U32(o.lineColour);
}
void Get(ByteReader& r, TILE_OUTLINE& o) {
    o.flags = r.U16();
    o.inset = r.I16();
    o.lineWidth = r.I16();
    o.reserved6 = r.U16();
    o.bgColour = r.U32();
    o.lineColour = r.U32();
}

void Put(SpanWriter& w, const TILE_GRAPHIC& g) {
    w.Bytes(g.reserved0, sizeof g.reserved0);
    w.U16(g.flags);
    w.I16(g.height);
    w.I16(g.picWidth);
    w.I16(g.picHeight);
    w.I16(g.angle);
    w.U16(g.sizing);
    PutPtr(w); // text
    w.I16(g.leftIndent);
    w.I16(g.firstIndent);
    w.I16(g.calcLeftIndent);
    w.I16(g.calcFirstIndent);
    w.I16(g.textStyle);
    w.U16(g.reserved50);
    PutPtr(w); // cache52
    PutPtr(w); // cache56
    w.I16(g.picNum);
    w.U16(g.reserved62);
}
void Get(ByteReader& r, TILE_GRAPHIC& g) {
    r.Bytes(g.reserved0, sizeof g.reserved0);
    g.flags = r.U16();
    g.height = r.I16();
    g.picWidth = r.I16();
    g.picHeight = r.I16();
    g.angle = r.I16();
    g.sizing = r.U16();
    g.text = GetPtr(r);
    g.leftIndent = r.I16();
    g.firstIndent = r.I16();
    g.calcLeftIndent = r.I16();
    g.calcFirstIndent = r.I16();
    g.textStyle = r.I16();
    g.reserved50 = r.U16();
    g.cache52 = GetPtr(r);
    g.cache56 = GetPtr(r);
    g.picNum = r.I16();
    g.reserved62 = r.U16();
}

void Put(SpanWriter& w, const TILE_QHEAD& h) {
    w.U8(h.kind);
    w.Bytes(h.reserved1, sizeof h.reserved1);
    Put(w, h.pos);
    Put(w, h.contents);
    w.U16(h.flags);
    w.U16(h.flags2);
    for (int16_t n : h.outlineNum)
        w.I16(n);
    w.I16(h.section);
    w.I16(h.width);
    w.I16(h.downFromTop);
    Put(w, h.outline);
    PutPtr(w); // cache72
    w.U32(h.reserved76);
    PutPtr(w); // cache80
}
void Get(ByteReader& r, TILE_QHEAD& h) {
    h.kind = r.U8();
    r.Bytes(h.reserved1, sizeof h.reserved1);
    Get(r, h.pos);
    Get(r, h.contents);
    h.flags = r.U16();
    h.flags2 = r.U16();
    for (int16_t& n : h.outlineNum)
        n = r.I16();
    h.section = r.I16();
    h.width = r.I16();
    h.downFromTop = r.I16();
    Get(r, h.outline);
    h.cache72 = GetPtr(r);
    h.reserved76 = r.U32();
    h.cache80 = GetPtr(r);
}

void Put(SpanWriter& w, const QTEXT_PARA& p) {
    w.U16(p.just);
    w.I16(p.leftIndent);
    w.I16(p.firstIndent);
    w.I16(p.rightIndent);
    w.I16(p.calcLeftIndent);
    w.I16(p.calcFirstIndent);
    w.I16(p.calcRightIndent);
    w.I16(p.layoutA);
    w.I16(p.layoutB);
    w.I16(p.textStyle);
    PutPtr(w);
    PutPtr(w);
}
void Get(ByteReader& r, QTEXT_PARA& p) {
    p.just = r.U16();
    p.leftIndent = r.I16();
    p.firstIndent = r.I16();
    p.rightIndent = r.I16();
    p.calcLeftIndent = r.I16();
    p.calcFirstIndent = r.I16();
    p.calcRightIndent = r.I16();
    p.layoutA = r.I16();
    p.layoutB = r.I16();
    p.textStyle = r.I16();
    p.cache20 = GetPtr(r);
    p.cache24 = GetPtr(r);
}

void Put(SpanWriter& w, const ANS_AREA& a) {
    w.U16(a.flags);
    w.I16(a.labelStyle);
    Put(w, a.rect);
    w.I16(a.areaSize);
    w.I16(a.indent);
    w.I16(a.calcIndent);
    w.I16(a.ansWidth);
    w.I32(a.ansHeight);
    PutPtr(w);
}
void Get(ByteReader& r, ANS_AREA& a) {
    a.flags = r.U16();
    a.labelStyle = r.I16();
    Get(r, a.rect);
    a.areaSize = r.I16();
    a.indent = r.I16();
    a.calcIndent = r.I16();
    a.ansWidth = r.I16();
    a.ansHeight = r.I32();
    a.boxRects = GetPtr(r);
}

void Put(SpanWriter& w, const QST_TAIL& t) {
    w.I16(t.entryWidth);
    w.U16(t.reserved2);
}
void Get(ByteReader& r, QST_TAIL& t) {
    t.entryWidth = r.I16();
    t.reserved2 = r.U16();
}

void Put(SpanWriter& w, const BOX_LAYOUT& b) {
    w.I16(b.boxStep);
    w.I16(b.firstBox);
    w.I16(b.usedStep);
    w.U16(b.reserved6);
    w.I16(b.entryWidth);
    w.I16(b.layout10);
    PutPtr(w); // textWrap
    w.U32(b.flags);
    w.I16(b.layout20);
    w.I16(b.layout22);
    w.I32(b.layout24);
    w.U32(b.reserved28);
    PutPtr(w); // boxOrder
    PutPtr(w); // boxBits1
    PutPtr(w); // boxBits2
    PutPtr(w); // listBuf
    w.U8(b.naPlace);
    w.U8(b.otherPlace);
    w.U8(b.noAnsPlace);
    w.U8(b.reserved51);
}
void Get(ByteReader& r, BOX_LAYOUT& b) {
    b.boxStep = r.I16();
    b.firstBox = r.I16();
    b.usedStep = r.I16();
    b.reserved6 = r.U16();
    b.entryWidth = r.I16();
    b.layout10 = r.I16();
    b.textWrap = GetPtr(r);
    b.flags = r.U32();
    b.layout20 = r.I16();
    b.layout22 = r.I16();
    b.layout24 = r.I32();
    b.reserved28 = r.U32();
    b.boxOrder = GetPtr(r);
    b.boxBits1 = GetPtr(r);
    b.boxBits2 = GetPtr(r);
    b.listBuf = GetPtr(r);
    b.naPlace = r.U8();
    b.otherPlace = r.U8();
    b.noAnsPlace = r.U8();
    b.reserved51 = r.U8();
}

void Put(SpanWriter& w, const TILE_ANCHOR& a) {
    PutPtr(w);
    w.U32(a.flags);
    w.I16(a.lineWeight);
    w.Bytes(a.rest, sizeof a.rest);
}
void Get(ByteReader& r, TILE_ANCHOR& a) {
    a.util = GetHolder(r);
    a.flags = r.U32();
    a.lineWeight = r.I16();
    r.Bytes(a.rest, sizeof a.rest);
}

void Put(SpanWriter& w, const FIG_TILE& h) {
    w.U8(h.kind);
    w.U8(h.reserved1);
    w.I16(h.figNum);
    w.U32(h.flags);
    w.U32(h.flags2);
    Put(w, h.outline);
    w.I16(h.section);
    w.I16(h.width);
    w.I16(h.downFromTop);
    w.I16(h.indent);
    w.I16(h.captionStyle);
    w.I16(h.textStyle);
    w.I16(h.noteStyle);
    w.I16(h.titleStyle);
    PutPtr(w); // breakLists
    PutPtr(w); // computed
    PutPtr(w); // layouts
}
void Get(ByteReader& r, FIG_TILE& h) {
    h.kind = r.U8();
    h.reserved1 = r.U8();
    h.figNum = r.I16();
    h.flags = r.U32();
    h.flags2 = r.U32();
    Get(r, h.outline);
    h.section = r.I16();
    h.width = r.I16();
    h.downFromTop = r.I16();
    h.indent = r.I16();
    h.captionStyle = r.I16();
    h.textStyle = r.I16();
    h.noteStyle = r.I16();
    h.titleStyle = r.I16();
    h.breakLists = GetPtr(r);
    h.extra = GetPtr(r);
    h.layouts = GetPtr(r);
}

void Put(SpanWriter& w, const FIG_VALPART& v) {
    w.U32(v.word0);
    w.U32(v.word1);
    PutPtr(w);
}
void Get(ByteReader& r, FIG_VALPART& v) {
    v.word0 = r.U32();
    v.word1 = r.U32();
    v.entries = GetPtr(r);
}

void Put(SpanWriter& w, const FIG_CHARTPART& c) {
    w.U32(c.word0);
    PutPtr(w);
}
void Get(ByteReader& r, FIG_CHARTPART& c) {
    c.word0 = r.U32();
    c.entries = GetPtr(r);
}

void Put(SpanWriter& w, const FIG_AXISPART& a) {
    w.U32(a.word0);
    w.I16(a.ticks);
    w.I16(a.length);
    w.F32(a.start);
    w.F32(a.end);
    PutPtr(w);
}
void Get(ByteReader& r, FIG_AXISPART& a) {
    a.word0 = r.U32();
    a.ticks = r.I16();
    a.length = r.I16();
    a.start = r.F32();
    a.end = r.F32();
    a.entries = GetPtr(r);
}

void Put(SpanWriter& w, const LINE_LIST& l) {
    PutPtr(w);
    w.U32(l.flags);
    PutPtr(w);
}
void Get(ByteReader& r, LINE_LIST& l) {
    l.util = GetHolder(r);
    l.flags = r.U32();
    l.blocks = GetPtr(r);
}

void Put(SpanWriter& w, const RPT_TABLE& t) {
    PutPtr(w);
    w.U32(t.flags);
    w.U16(t.padding);
    w.U16(t.gap);
    PutPtr(w);
}
void Get(ByteReader& r, RPT_TABLE& t) {
    t.util = GetHolder(r);
    t.flags = r.U32();
    t.padding = r.U16();
    t.gap = r.U16();
    t.grids = GetPtr(r);
}

// ---- whole records ----

void Put(SpanWriter& w, const TILE_PAGE_GRAPHIC& t) {
    w.U8(t.kind);
    w.Bytes(t.reserved1, sizeof t.reserved1);
    Put(w, t.pos);
    w.U16(t.flags);
    w.U16(t.flags2);
    w.I16(t.width);
    w.U16(t.reserved30);
    Put(w, t.outline);
    Put(w, t.graphic);
    Put(w, t.painted);
    PutPtr(w); // anchor
}
void Get(ByteReader& r, TILE_PAGE_GRAPHIC& t) {
    t.kind = r.U8();
    r.Bytes(t.reserved1, sizeof t.reserved1);
    Get(r, t.pos);
    t.flags = r.U16();
    t.flags2 = r.U16();
    t.width = r.I16();
    t.reserved30 = r.U16();
    Get(r, t.outline);
    Get(r, t.graphic);
    Get(r, t.painted);
    t.anchor = GetPtr(r);
}

void Put(SpanWriter& w, const TILE_GRID& g) {
    Put(w, g.head);
    w.U16(g.gridWord);
    w.I16(g.gridNum);
    w.I16(g.rowCount);
    w.U16(g.reserved90);
    PutPtr(w); // 92
    PutPtr(w); // 96
    w.I16(g.colCount);
    w.U16(g.reserved102);
    for (int i = 0; i < 6; i++)
        PutPtr(w); // 104-124
    w.U16(g.reserved128);
    w.I16(g.labelStyle);
    w.I16(g.headStyle);
    w.I16(g.size134);
    for (int i = 0; i < 11; i++)
        PutPtr(w); // 136-176
    w.I16(g.scaleStyle);
    w.I16(g.colHeadStyle);
    w.U16(g.gridFlags);
    w.U16(g.reserved186);
    for (int i = 0; i < 7; i++)
        PutPtr(w); // 188-212
    w.U32(g.reserved216);
    PutPtr(w); // 220
    w.U32(g.reserved224);
    PutPtr(w); // 228
    w.I16(g.textLeftIndent);
    w.I16(g.textFirstIndent);
    w.I16(g.textCalcLeftIndent);
    w.I16(g.textCalcFirstIndent);
    w.I16(g.value240);
    w.U16(g.optionA);
    PutPtr(w); // 244
    PutPtr(w); // 248
    w.U16(g.reserved252);
    w.U16(g.optionB);
    w.I16(g.extraLeftIndent);
    w.I16(g.extraFirstIndent);
    w.I16(g.extraCalcLeftIndent);
    w.I16(g.extraCalcFirstIndent);
    w.I16(g.value264);
    w.U16(g.reserved266);
    PutPtr(w); // 268
    w.Bytes(g.reserved272, sizeof g.reserved272);
    w.I16(g.size278);
    w.U16(g.reserved280);
    w.I16(g.size282);
    w.Bytes(g.reserved284, sizeof g.reserved284);
    w.U16(g.boxStyle);
    w.Bytes(g.reserved298, sizeof g.reserved298);
    w.I16(g.value314);
    w.U32(g.reserved316);
    for (int i = 0; i < 7; i++)
        PutPtr(w); // 320-344
    w.I16(g.size348);
    w.U16(g.reserved350);
    w.I16(g.qRowIndent);
    w.I16(g.headRowIndent);
}
void Get(ByteReader& r, TILE_GRID& g) {
    Get(r, g.head);
    g.gridWord = r.U16();
    g.gridNum = r.I16();
    g.rowCount = r.I16();
    g.reserved90 = r.U16();
    g.rowList = GetPtr(r);
    g.p96 = GetPtr(r);
    g.colCount = r.I16();
    g.reserved102 = r.U16();
    g.colList = GetPtr(r);
    g.p108 = GetPtr(r);
    g.p112 = GetPtr(r);
    g.colAnsAreas = GetPtr(r);
    g.colTails = GetPtr(r);
    g.colBoxes = GetPtr(r);
    g.reserved128 = r.U16();
    g.labelStyle = r.I16();
    g.headStyle = r.I16();
    g.size134 = r.I16();
    for (int i = 0; i < 11; i++)
        g.p136[i] = GetPtr(r);
    g.scaleStyle = r.I16();
    g.colHeadStyle = r.I16();
    g.gridFlags = r.U16();
    g.reserved186 = r.U16();
    for (int i = 0; i < 7; i++)
        g.p188[i] = GetPtr(r);
    g.reserved216 = r.U32();
    g.p220 = GetPtr(r);
    g.reserved224 = r.U32();
    g.text228 = GetPtr(r);
    g.textLeftIndent = r.I16();
    g.textFirstIndent = r.I16();
    g.textCalcLeftIndent = r.I16();
    g.textCalcFirstIndent = r.I16();
    g.value240 = r.I16();
    g.optionA = r.U16();
    g.p244 = GetPtr(r);
    g.p248 = GetPtr(r);
    g.reserved252 = r.U16();
    g.optionB = r.U16();
    g.extraLeftIndent = r.I16();
    g.extraFirstIndent = r.I16();
    g.extraCalcLeftIndent = r.I16();
    g.extraCalcFirstIndent = r.I16();
    g.value264 = r.I16();
    g.reserved266 = r.U16();
    g.p268 = GetPtr(r);
    r.Bytes(g.reserved272, sizeof g.reserved272);
    g.size278 = r.I16();
    g.reserved280 = r.U16();
    g.size282 = r.I16();
    r.Bytes(g.reserved284, sizeof g.reserved284);
    g.boxStyle = r.U16();
    r.Bytes(g.reserved298, sizeof g.reserved298);
    g.value314 = r.I16();
    g.reserved316 = r.U32();
    for (int i = 0; i < 7; i++)
        g.p320[i] = GetPtr(r);
    g.size348 = r.I16();
    g.reserved350 = r.U16();
    g.qRowIndent = r.I16();
    g.headRowIndent = r.I16();
}

void Put(SpanWriter& w, const TILE_INLINE& t) {
    Put(w, t.head);
    Put(w, t.graphic);
}
void Get(ByteReader& r, TILE_INLINE& t) {
    Get(r, t.head);
    Get(r, t.graphic);
}

template <class Q> void PutQstCommon(SpanWriter& w, const Q& q) {
    Put(w, q.head);
    w.I16(q.qstNum);
    w.U16(q.reserved86);
    Put(w, q.para);
    Put(w, q.ans);
}
template <class Q> void GetQstCommon(ByteReader& r, Q& q) {
    Get(r, q.head);
    q.qstNum = r.I16();
    q.reserved86 = r.U16();
    Get(r, q.para);
    Get(r, q.ans);
}
void Put(SpanWriter& w, const TILE_QST& q) {
    PutQstCommon(w, q);
    Put(w, q.tail);
}
void Get(ByteReader& r, TILE_QST& q) {
    GetQstCommon(r, q);
    Get(r, q.tail);
}
void Put(SpanWriter& w, const TILE_QST_BOXES& q) {
    PutQstCommon(w, q);
    Put(w, q.box);
}
void Get(ByteReader& r, TILE_QST_BOXES& q) {
    GetQstCommon(r, q);
    Get(r, q.box);
}

void Put(SpanWriter& w, const TILE_FIG_TEXT& t) {
    Put(w, t.head);
    Put(w, t.val);
    Put(w, t.lines);
    w.U32(t.word80);
    w.U32(t.reserved84);
}
void Get(ByteReader& r, TILE_FIG_TEXT& t) {
    Get(r, t.head);
    Get(r, t.val);
    Get(r, t.lines);
    t.word80 = r.U32();
    t.reserved84 = r.U32();
}

void Put(SpanWriter& w, const TILE_FIG_TABLE& t) {
    Put(w, t.head);
    Put(w, t.val);
    w.U32(t.word68);
    w.I16(t.value72);
    w.I16(t.value74);
    PutPtr(w);
}
void Get(ByteReader& r, TILE_FIG_TABLE& t) {
    Get(r, t.head);
    Get(r, t.val);
    t.word68 = r.U32();
    t.value72 = r.I16();
    t.value74 = r.I16();
    t.entries = GetPtr(r);
}

void Put(SpanWriter& w, const TILE_FIG_BAR& t) {
    Put(w, t.head);
    Put(w, t.val);
    Put(w, t.chart);
    Put(w, t.axis);
    w.U32(t.word96);
    w.I16(t.chartValue);
    w.U16(t.reserved102);
    PutPtr(w);
}
void Get(ByteReader& r, TILE_FIG_BAR& t) {
    Get(r, t.head);
    Get(r, t.val);
    Get(r, t.chart);
    Get(r, t.axis);
    t.word96 = r.U32();
    t.chartValue = r.I16();
    t.reserved102 = r.U16();
    t.entries = GetPtr(r);
}

void Put(SpanWriter& w, const TILE_FIG_PIE& t) {
    Put(w, t.head);
    w.U32(t.word56);
    Put(w, t.val);
    Put(w, t.chart);
    w.I16(t.field80);
    w.I16(t.value82);
    PutPtr(w);
}
void Get(ByteReader& r, TILE_FIG_PIE& t) {
    Get(r, t.head);
    t.word56 = r.U32();
    Get(r, t.val);
    Get(r, t.chart);
    t.field80 = r.I16();
    t.value82 = r.I16();
    t.entries = GetPtr(r);
}

// Kinds 10 and 14 share one layout.
template <class T> void PutBarLine(SpanWriter& w, const T& t) {
    Put(w, t.head);
    w.U32(t.word56);
    Put(w, t.val);
    Put(w, t.chart);
    Put(w, t.axis);
    w.I16(t.chartValue);
    w.U16(t.reserved102);
    PutPtr(w);
}
template <class T> void GetBarLine(ByteReader& r, T& t) {
    Get(r, t.head);
    t.word56 = r.U32();
    Get(r, t.val);
    Get(r, t.chart);
    Get(r, t.axis);
    t.chartValue = r.I16();
    t.reserved102 = r.U16();
    t.entries = GetPtr(r);
}
void Put(SpanWriter& w, const TILE_FIG_BAR2& t) {
    PutBarLine(w, t);
}
void Get(ByteReader& r, TILE_FIG_BAR2& t) {
    GetBarLine(r, t);
}
void Put(SpanWriter& w, const TILE_FIG_LINE& t) {
    PutBarLine(w, t);
}
void Get(ByteReader& r, TILE_FIG_LINE& t) {
    GetBarLine(r, t);
}

void Put(SpanWriter& w, const TILE_FIG_CMPGRP& t) {
    Put(w, t.head);
    w.U32(t.word56);
    Put(w, t.chart);
    Put(w, t.axis1);
    Put(w, t.axis2);
    w.I16(t.chartValue);
    w.U16(t.reserved110);
    PutPtr(w);
}
void Get(ByteReader& r, TILE_FIG_CMPGRP& t) {
    Get(r, t.head);
    t.word56 = r.U32();
    Get(r, t.chart);
    Get(r, t.axis1);
    Get(r, t.axis2);
    t.chartValue = r.I16();
    t.reserved110 = r.U16();
    t.entries = GetPtr(r);
}

void Put(SpanWriter& w, const TILE_FIG_DATATBL& t) {
    Put(w, t.head);
    Put(w, t.table);
    w.U32(t.word72);
    w.U16(t.field76);
    for (int16_t v : t.dtValue)
        w.I16(v);
    w.Bytes(t.reserved84, sizeof t.reserved84);
    Put(w, t.lines);
    w.I16(t.value108);
    w.I16(t.value110);
    w.U16(t.field112);
    w.I16(t.value114);
    w.I16(t.value116);
    w.U16(t.reserved118);
}
void Get(ByteReader& r, TILE_FIG_DATATBL& t) {
    Get(r, t.head);
    Get(r, t.table);
    t.word72 = r.U32();
    t.field76 = r.U16();
    for (int16_t& v : t.dtValue)
        v = r.I16();
    r.Bytes(t.reserved84, sizeof t.reserved84);
    Get(r, t.lines);
    t.value108 = r.I16();
    t.value110 = r.I16();
    t.field112 = r.U16();
    t.value114 = r.I16();
    t.value116 = r.I16();
    t.reserved118 = r.U16();
}

void Put(SpanWriter& w, const TILE_FIG_TBLBAR& t) {
    Put(w, t.head);
    Put(w, t.table);
    Put(w, t.val);
    w.U32(t.word84);
    w.U32(t.value88);
    w.U32(t.reserved92);
    w.F32(t.number96);
    w.F32(t.number100);
    w.U32(t.value104);
}
void Get(ByteReader& r, TILE_FIG_TBLBAR& t) {
    Get(r, t.head);
    Get(r, t.table);
    Get(r, t.val);
    t.word84 = r.U32();
    t.value88 = r.U32();
    t.reserved92 = r.U32();
    t.number96 = r.F32();
    t.number100 = r.F32();
    t.value104 = r.U32();
}

void Put(SpanWriter& w, const TILE_RPT_GRAPHIC& t) {
    Put(w, t.head);
    Put(w, t.graphic);
}
void Get(ByteReader& r, TILE_RPT_GRAPHIC& t) {
    Get(r, t.head);
    Get(r, t.graphic);
}

void Put(SpanWriter& w, const TILE_SMALL& t) {
    w.U8(t.kind);
    w.U8(t.reserved1);
    w.U16(t.cell2);
    w.U8(t.cell4);
    w.U8(t.cell5);
    w.U16(t.flags);
    w.U32(t.cell8);
    w.U32(t.reserved12);
    PutPtr(w);
    PutPtr(w);
}
void Get(ByteReader& r, TILE_SMALL& t) {
    t.kind = r.U8();
    t.reserved1 = r.U8();
    t.cell2 = r.U16();
    t.cell4 = r.U8();
    t.cell5 = r.U8();
    t.flags = r.U16();
    t.cell8 = r.U32();
    t.reserved12 = r.U32();
    t.text = GetPtr(r);
    t.block = GetPtr(r);
}

template <class T> void EncodeAs(const T& rec, uint8_t* out, size_t n) {
    SpanWriter w(out, n);
    Put(w, rec);
}
template <class T> void DecodeAs(const uint8_t* in, size_t n, T& rec) {
    ByteReader r(in, n);
    Get(r, rec);
}

// Calls f with the record typed by its kind.
template <class F> bool WithKind(int kind, void* rcd, F&& f) {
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

size_t Tile_RcdSize(int kind) {
    return kind >= 1 && kind <= 16 ? kSizes[kind].stored : 0;
}

size_t Tile_RcdMemSize(int kind) {
    return kind >= 1 && kind <= 16 ? kSizes[kind].mem : 0;
}

int Tile_RcdKind(const void* rcd) {
    return rcd ? (*static_cast<const uint8_t*>(rcd) & 0x3F) : 0;
}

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

size_t Tile_EncodeRcd(const void* rcd, uint8_t* out, size_t outSize) {
    int kind = Tile_RcdKind(rcd);
    size_t n = Tile_RcdSize(kind);
    if (!n || !out || outSize < n) return 0;
    WithKind(kind, const_cast<void*>(rcd), [&](auto& rec) { EncodeAs(rec, out, n); });
    return n;
}

int Tile_DecodeRcd(const uint8_t* in, size_t size, void* rcd) {
    if (!in || !rcd || size < 1) return 0xD005;
    int kind = in[0] & 0x3F;
    size_t n = Tile_RcdSize(kind);
    if (!n) return 0xD005;
    if (size != n) return 0xD011;
    WithKind(kind, rcd, [&](auto& rec) { DecodeAs(in, n, rec); });
    return 0;
}
