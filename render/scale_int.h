// Shared helpers of scale layout and painting (render/scale_*.cpp and
// render/glyphs.cpp); not for callers outside them.
//
// Errors go to the utility object's stack under module 4 (0x64 for the
// undefined scale). The box layout fields that have no getter of their own
// are read here by their stored places; every write goes through the setters
// of the tile engine and the answer-area module.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "questionnaire/qst_ansarea.h"
#include "questionnaire/sc_err.h"
#include "questionnaire/scale.h"
#include "tiles/tile_ref.h"
#include "tiles/txsty.h"
#include "util/paint.h"

struct DOCUMENT;
struct WEB_SETTINGS;
struct KIOSK_SETTINGS;

namespace scl {

enum : uint16_t { kAuto = 0x8001 }; // -32767 as stored in 16 bits
constexpr int kAutoWidth = -32767;
constexpr int kRowCap = 25000;

// On entry and after callees: true (after pushing src with the pending code)
// when an error is pending, so the caller returns at once.
inline bool Stop(uint16_t src) {
    if (!ScErr_Pending()) return false;
    ScErr_Report(src, ScUtil()->ErrStat_GetErr(0));
    return true;
}
inline void Fail(uint16_t src, uint16_t code) {
    ScErr_Report(src, code);
}
// On entry of the operations of a tile: false (after reporting) while an
// error is pending, for a missing painter, document or tile (0xD001) and,
// when one is needed, a missing scale (0xD003).
inline bool Begin(uint16_t src, const void* p, const void* doc, const void* tile,
                  const SCALE_RCD* scale, bool needScale = true) {
    if (Stop(src)) return false;
    if (!p || !doc || !tile) {
        Fail(src, 0xD001);
        return false;
    }
    if (needScale && !scale) {
        Fail(src, 0xD003);
        return false;
    }
    return true;
}

// ---- Box layout fields ----
// Option word: 0-5 requested columns, 12-15 label style, 16 no labels above,
// 17-19 requested label lines, 21-22 ordering, 23 Other in the columns,
// 24 end labels. 10 the form start (the line code of keyed entry), 20 label
// lines, 22 the end-label narrowing, 24 row width, 28 position count; 12 the
// wrapped labels block, 40 forced column breaks, 44 column breaks laid out.
inline int RequestedColumns(const BOX_LAYOUT* b) {
    return b ? int(b->flags & 0x3F) : 0;
}
inline int LabelStyle(const BOX_LAYOUT* b) {
    return b ? int((b->flags >> 12) & 0xF) : 0;
}
inline bool NoLabelsAbove(const BOX_LAYOUT* b) {
    return b && (b->flags & BOX_F_NO_LABELS_ABOVE);
}
inline int RequestedLabelLines(const BOX_LAYOUT* b) {
    return b ? int((b->flags >> 17) & 7) : 0;
}
inline int Ordering(const BOX_LAYOUT* b) {
    return b ? int((b->flags >> 21) & 3) : 0;
}
inline bool OtherInColumns(const BOX_LAYOUT* b) {
    return b && (b->flags & BOX_F_OTHER_IN_COLUMNS);
}
inline bool EndLabels(const BOX_LAYOUT* b) {
    return b && (b->flags & BOX_F_END_LABELS);
}
inline int ColumnsUsed(const BOX_LAYOUT* b) {
    return b ? int((b->flags >> 6) & 0x3F) : 0;
}
inline int FormStart(const BOX_LAYOUT* b) {
    return b ? int(uint16_t(b->layout10)) : 0;
}
inline int LabelLines(const BOX_LAYOUT* b) {
    return b ? b->layout20 : 0;
}
inline int EndLabelNarrowing(const BOX_LAYOUT* b) {
    return b ? int(uint16_t(b->layout22)) : 0;
}
inline int32_t RowWidth(const BOX_LAYOUT* b) {
    return b ? b->layout24 : 0;
}
inline int PosCount(const BOX_LAYOUT* b) {
    return b ? int(int16_t(b->reserved28 & 0xFFFF)) : 0;
}
inline const void* LabelBlock(const BOX_LAYOUT* b) {
    return b ? b->textWrap : nullptr;
}
inline const uint8_t* ForcedBreaks(const BOX_LAYOUT* b) {
    return b ? b->boxBits2 : nullptr;
}
inline const uint8_t* ColumnBreaks(const BOX_LAYOUT* b) {
    return b ? static_cast<const uint8_t*>(b->listBuf) : nullptr;
}
// Bit n (0-based) of a bit set held in a sized heap block; bits past the
// block are clear.
bool BlockBit(const uint8_t* bits, int n);

// ---- Answer area ----
inline int EntryLines(const ANS_AREA* a) {
    return a ? int((a->flags >> 8) & 0x3F) : 0;
}
inline int AnsWidth(const TILE_REF* t) {
    return t && t->ans ? t->ans->ansWidth : 0;
}
inline int32_t AnsHeight(const TILE_REF* t) {
    return t && t->ans ? t->ans->ansHeight : 0;
}
inline bool IsGrid(const TILE_REF* t) {
    return t && (t->kindWord & TILE_REF_VALID) && (t->kindWord & 0x3F) == TILE_KIND_GRID;
}
// The area lies to the right of the question text.
bool RightOfText(const TILE_REF* t);
// A set entry width, or 0 when automatic.
int SetEntryWidth(const TILE_REF* t);

// ---- Questionnaire settings ----
const WEB_SETTINGS* Web(const DOCUMENT* d);
const KIOSK_SETTINGS* Kiosk(const DOCUMENT* d);
bool Paged(const DOCUMENT* d);
int CheckboxStyle(const DOCUMENT* d);
int LineSpacing(const DOCUMENT* d); // the entry blank line spacing
int BoxHeight(const DOCUMENT* d);   // the entry box height
int RightGap(const DOCUMENT* d);    // the gap before an area right of the text
// The touch-screen style with kiosk settings, their button size and gap.
bool TouchStyle(const DOCUMENT* d);
int ButtonSize(const DOCUMENT* d);
int ButtonGap(const DOCUMENT* d);
// The kiosk settings' own colour set of touch buttons (five colours), or
// null.
const uint32_t* TouchColours(const DOCUMENT* d);
// The tick-cell pitch: 0.8 x the entry box height, rounded.
int CellPitch(const DOCUMENT* d);

// ---- Text styles ----
const TXSTY_LIST* Styles();
// Style n of the project's list (the header styles for -2 and -3), or null.
const TXSTY_RCD* Style(int n);
// Selects a style into the painter; a missing style selects style 2, and
// without that nothing changes.
void Select(PRINTPAINT* p, const TXSTY_RCD* style);
// The label style of the tile's area (or style 2).
const TXSTY_RCD* LabelStyleOf(const TILE_REF* t);
// The written-answer style: the formatting driver's fixed-pitch style on
// web questionnaires, else answer entry's answer style, style 2 when there is
// none and always on a screen or measuring painter.
const TXSTY_RCD* AnswerStyle(PRINTPAINT* p, const DOCUMENT* d);
// The painter's one-line width of a text; -1 when it cannot be measured.
inline int LineLen(PRINTPAINT* p, const char* text) {
    return text && *text ? p->TextLineLen(text) : 0;
}
// A pen in twips converted to pixels, at least one pixel.
void UsePenTw(PRINTPAINT* p, int twips, COLORREF colour);

// ---- Positions ----
// The label of a position in a label form (Qst_AnsPosLabel).
std::string PosLabel(const TILE_REF* t, int pos, const SCALE_RCD* s, const DOCUMENT* d, int form,
                     int* value = nullptr);
// A box of a checkbox scale that cannot be answered: shown as its label.
bool IsLabelOnly(const SCALE_RCD* s, int code);
// The positions of the tile's box layout in drawing order with their box
// codes.
struct POS {
    int pos;
    int code;
};
std::vector<POS> Positions(const TILE_REF* t, const SCALE_RCD* s);
// The rectangle of a box code moved by (dx, dy).
RECT BoxRect(const TILE_REF* t, int code, int dx, int dy);
inline bool Empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// The elements of the scale's input pattern in order: a placeholder
// character, or 0 with the literal's text. Empty for no pattern or a
// malformed one.
struct PATT_ELEMENT {
    char placeholder;
    std::string literal;
};
std::vector<PATT_ELEMENT> PatternElements(const SCALE_RCD* s);
// The bubble rows of a character bubble array for a pattern: 36 with letter
// or digit placeholders ("A", "a", or both kinds), 10 digits ("0", "9") only,
// 26 letters ("?", "L") only, 0 without such placeholders or with one of the
// others ("#", "&", "C"). Tells which kinds of rows there are.
int BubbleRows(const std::vector<PATT_ELEMENT>& els, bool* digits, bool* letters);

// ---- Wrapped labels ----
// Trial wraps held by the caller: each entry a sized heap block made by the
// painter's text wrap, freed with the set.
class WRAPS {
public:
    explicit WRAPS(size_t n = 0) : w_(n, nullptr) {}
    ~WRAPS();
    WRAPS(const WRAPS&) = delete;
    WRAPS& operator=(const WRAPS&) = delete;
    void Resize(size_t n);
    size_t Size() const { return w_.size(); }
    TEXTWRAP*& operator[](size_t i) { return w_[i]; }
    TEXTWRAP* operator[](size_t i) const { return w_[i]; }
    void Swap(WRAPS& o) { w_.swap(o.w_); }
    int Lines(size_t i) const { return w_[i] ? w_[i]->count : 0; }
    // Widest line of entry i.
    int Widest(size_t i) const;

private:
    std::vector<TEXTWRAP*> w_;
};
// Wraps text at width (hanging indent when given) into slot: 0 on success.
int Wrap(PRINTPAINT* p, const char* text, TEXTWRAP** slot, int width, int hang = 0,
         int* minOverflow = nullptr, int* widestWord = nullptr);
// The labels block: the wraps' copies one after another (a header and one
// 8-byte record per line each). Null after an allocation failure.
void* MakeLabelBlock(const WRAPS& wraps, size_t from = 0);
// Wrap i of a labels block, or null when the block does not hold it.
const TEXTWRAP* LabelAt(const void* block, int i);
// Writes text with a stored wrap, its lines one below the other.
void OutWrapped(PRINTPAINT* p, const char* text, const TEXTWRAP* wrap, POINT at);

} // namespace scl
