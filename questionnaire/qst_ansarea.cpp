// Question tile answer areas and entry settings.
#include "questionnaire/qst_ansarea.h"

#include "pmlformat/pml_patt.h"
#include "project/doc.h"
#include "questionnaire/qtile_int.h"
#include "questionnaire/scale.h"
#include "util/textwrap.h"

#include <algorithm>
#include <cstring>

namespace {

// Source codes handed to QTile_Enter, QErr_Report and QErr_Exit. The shared helpers below have no
// code of their own: they take their caller's as src, so a report names the entry point that was
// called, not the helper that found the fault.
enum : uint16_t {
    kSrcTextAlign = 0x3D20,
    kSrcLeftIndent = 0x3D21,
    kSrcFirstIndent = 0x3D22,
    kSrcRightIndent = 0x3D23,
    kSrcTextStyle = 0x3D24,
    kSrcTextWrap = 0x3D25,
    kSrcTextRect = 0x3D26,
    kSrcSetTextAlign = 0x3D27,
    kSrcSetLeftIndent = 0x3D28,
    kSrcSetRightIndent = 0x3D29,
    kSrcSetFirstIndent = 0x3D2A,
    kSrcSetTextStyle = 0x3D2B,
    kSrcSetTextWrap = 0x3D2C,
    kSrcSetTextRect = 0x3D2D,
    kSrcAnsRect = 0x3D30,
    kSrcAnsRectPtr = 0x3D31,
    kSrcAnsLayout = 0x3D32,
    kSrcAnsLabelStyle = 0x3D33,
    kSrcAnsRight = 0x3D34,
    kSrcAnsEntryWidth = 0x3D35,
    kSrcBoxStep = 0x3D36,
    kSrcFirstBoxOfs = 0x3D37,
    kSrcUsedBoxStep = 0x3D38,
    kSrcFirstBoxCentre = 0x3D39,
    kSrcSetAnsRect = 0x3D40,
    kSrcSetLayout = 0x3D41,
    kSrcSetLabelStyle = 0x3D42,
    kSrcSetRight = 0x3D43,
    kSrcSetEntryWidth = 0x3D44,
    kSrcSetBoxStep = 0x3D45,
    kSrcSetFirstBoxOfs = 0x3D46,
    kSrcSetUsedBoxStep = 0x3D47,
    kSrcSetFirstBoxCentre = 0x3D48,
    kSrcSetOrdering = 0x3D49,
    kSrcSetWebNaBox = 0x3D4A,
    kSrcSetBoxOrder = 0x3D4B,
    kSrcSetHidden = 0x3D4C,
    kSrcSetBreaks = 0x3D4D,
    kSrcSetLabelBlock = 0x3D4E,
    kSrcPrepareRects = 0x3D50,
    kSrcTickCells = 0x3D51,
    kSrcSetBoxRect = 0x3D52,
    kSrcSetBoxRectIfAny = 0x3D53,
    kSrcNextBox = 0x3D54,
    kSrcGetBoxRect = 0x3D55,
    kSrcDotFill = 0x39D0,
    kSrcHasBreaks = 0x39D1,
};

// Twenty inches at 1440 twips to the inch. It is below 32767, so an indent that passes the range
// test fits the int16_t it is stored in.
constexpr int kIndentMax = 28800;

// Tested ahead of the numeric range in the setters that accept it, so the automatic marker need
// not lie inside that range.
bool Auto(int v) {
    return v == TILE_AUTO;
}

RECT ToRect(const TILE_RECT& r) {
    return RECT{r.left, r.top, r.right, r.bottom};
}

// Zero or inverted extents count as empty. The zeroed slots of a new table therefore read as boxes
// not yet placed, which is what lets Qst_NextAnsBox skip them.
bool IsEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// A reference with the record the caller needs, else false after 0xD011.
template <class T> bool Need(uint16_t src, T* p) {
    if (p) return true;
    QErr_Report(src, 0xD011);
    return false;
}

// Entry of a setter of the text paragraph with its range test.
QTEXT_PARA* ParaFor(uint16_t src, TILE_REF* ref, bool valueOk) {
    // The tests run in order and stop at the first failure: the reference, then the record, then
    // the value. A reference without a paragraph thus reports 0xD011 even if the value is bad too.
    if (!QTile_Enter(src, ref) || !Need(src, ref->para)) return nullptr;
    if (!valueOk) {
        QErr_Report(src, 0xD005);
        return nullptr;
    }
    return ref->para;
}

// Setter entry for the answer area, with the same test order as ParaFor. A null result means the
// caller must change nothing; the report has already been made.
ANS_AREA* AreaFor(uint16_t src, TILE_REF* ref, bool valueOk) {
    if (!QTile_Enter(src, ref) || !Need(src, ref->ans)) return nullptr;
    if (!valueOk) {
        QErr_Report(src, 0xD005);
        return nullptr;
    }
    return ref->ans;
}

// Setter entry for the box layout. Callers whose bad values count as 0xD011 rather than 0xD005
// pass that code as bad.
BOX_LAYOUT* BoxFor(uint16_t src, TILE_REF* ref, bool valueOk, uint16_t bad = 0xD005) {
    if (!QTile_Enter(src, ref) || !Need(src, ref->box)) return nullptr;
    if (!valueOk) {
        QErr_Report(src, bad);
        return nullptr;
    }
    return ref->box;
}

// Getter entry: the paragraph, or null (0xD011 when the reference has none).
const QTEXT_PARA* ParaOf(uint16_t src, const TILE_REF* ref) {
    if (!QTile_Enter(src, ref) || !Need(src, ref->para)) return nullptr;
    return ref->para;
}

// Getter entry of the answer area: null without an area, with no report.
const ANS_AREA* AreaOf(uint16_t src, const TILE_REF* ref) {
    return QTile_Enter(src, ref) ? ref->ans : nullptr;
}

// Like AreaOf, a missing record is no error here: the getters built on it answer TILE_AUTO
// instead.
const BOX_LAYOUT* BoxOf(uint16_t src, const TILE_REF* ref) {
    return QTile_Enter(src, ref) ? ref->box : nullptr;
}

// ---- The box rectangle table ----

struct BOX_TABLE {
    // Borrowed from the area's boxRects: a 16-bit slot count, then 8 bytes for each slot. It goes
    // stale once NewTable or Qst_AnsAreaPrepareRects replaces the table.
    uint8_t* block;
    int slots;
};

// No area, no table and a block too short for its count all give a null block with 0 slots. SlotOf
// then rejects every code, so callers need no separate test. A 34-byte block holds (34 - 2) / 8 =
// 4 slots, so a stored count of 10 is cut to 4.
BOX_TABLE TableOf(const ANS_AREA* a) {
    BOX_TABLE t{nullptr, 0};
    if (!a || !a->boxRects) return t;
    auto* b = static_cast<uint8_t*>(a->boxRects);
    int32_t size = ScUtil()->ShoSize(b);
    if (size < 2) return t;
    int n = pbase::LoadU16(b);
    // A count the block cannot hold is cut to what it holds.
    n = std::min(n, int((size - 2) / 8));
    t.block = b;
    t.slots = n;
    return t;
}

// Does no bounds test: slot must come from SlotOf with the same table's slot count and be 0 or
// more. Slot 3 starts at byte 2 + 8 * 3 = 26.
RECT SlotRect(const BOX_TABLE& t, int slot) {
    const uint8_t* p = t.block + 2 + 8 * slot;
    return RECT{pbase::LoadI16(p), pbase::LoadI16(p + 2), pbase::LoadI16(p + 4),
                pbase::LoadI16(p + 6)};
}

// The counterpart of SlotRect, with the same precondition on slot. Coordinates are held in signed
// 16 bits and must lie within -32768..32767 to read back unchanged.
void PutSlotRect(const BOX_TABLE& t, int slot, int l, int tp, int r, int b) {
    uint8_t* p = t.block + 2 + 8 * slot;
    pbase::StoreI16(p, int16_t(l));
    pbase::StoreI16(p + 2, int16_t(tp));
    pbase::StoreI16(p + 4, int16_t(r));
    pbase::StoreI16(p + 6, int16_t(b));
}

// Layouts whose table starts with four reserved slots, followed by one slot for each answer
// position. SlotOf, NextCode and Qst_AnsAreaPrepareRects must agree on this grouping.
bool IsBoxLayout(int layout) {
    switch (layout) {
    case ENTRY_CIRCLE:
    case ENTRY_NUMBERED_RULER:
    case ENTRY_RULER:
    case ENTRY_CHECKBOXES:
    case ENTRY_BUTTONS:
        return true;
    default:
        return false;
    }
}

// Layouts whose table has one slot per character cell and no reserved slots, so cell 1 is slot 0.
bool IsCellLayout(int layout) {
    return layout == ENTRY_BUBBLES || layout == ENTRY_PATTERN_BOX || layout == ENTRY_TICK_BOX;
}

// The slot of a code in a table of n slots for a layout; -1 when it has none.
int SlotOf(int layout, int n, int code) {
    int slot = -1;
    if (IsBoxLayout(layout)) {
        switch (code) {
        case ANS_BOX_EXTRA:
            slot = 0;
            break;
        case ANS_BOX_OTHER:
            slot = 1;
            break;
        case ANS_BOX_NA:
            slot = 2;
            break;
        case ANS_BOX_NO_ANSWER:
            slot = 3;
            break;
        default:
            // Numbered boxes follow the four reserved slots. With n = 9, code 1 is slot 4 and code
            // 5 is slot 8, while code 6 exceeds 9 - 4 and has no slot.
            if (code >= 1 && code <= n - 4) slot = code + 3;
        }
    } else if (layout == ENTRY_LIST || layout == ENTRY_PULLDOWN) {
        if (code == ANS_BOX_EXTRA) slot = 0;
        if (code == 1) slot = 1;
    } else if (layout == ENTRY_BAR_GRAPH) {
        if (code == ANS_BOX_BAR1) slot = 0;
        if (code == ANS_BOX_BAR2) slot = 1;
        if (code == ANS_BOX_BAR3) slot = 2;
        if (code == ANS_BOX_NA) slot = 3;
    } else if (IsCellLayout(layout)) {
        if (code >= 1 && code <= n) slot = code - 1;
    } else if (layout >= 1 && layout <= ENTRY_BAR_CODE && layout != ENTRY_GRAPHIC) {
        if (code == 1) slot = 0;
    }
    // Catches the fixed slots chosen above when the table is missing or was cut short: with n = 0
    // even slot 0 is refused.
    return slot < n ? slot : -1;
}

// The code after code in the layout's drawing order; 0 at the end.
int NextCode(int layout, int n, int code) {
    // The drawing order differs from the slot order: ANS_BOX_NO_ANSWER comes before ANS_BOX_NA
    // here, though it is stored after it. The codes are not checked against the table, so a caller
    // must still ask SlotOf whether a returned code has a slot.
    if (IsBoxLayout(layout)) {
        if (code == 0 || code < ANS_BOX_OTHER) return ANS_BOX_EXTRA;
        if (code == ANS_BOX_EXTRA) return ANS_BOX_OTHER;
        if (code == ANS_BOX_OTHER) return ANS_BOX_NO_ANSWER;
        if (code == ANS_BOX_NO_ANSWER) return ANS_BOX_NA;
        if (code == ANS_BOX_NA) return 1;
        int next = code + 1;
        // With n = 9 the numbered codes run 1 to 5, then 6 is past n - 4 and ends the walk. The
        // test for next below 1 lets a negative code step upward instead of ending it.
        return next <= n - 4 || next < 1 ? next : 0;
    }
    if (layout == ENTRY_BAR_GRAPH) {
        if (code == 0 || code < ANS_BOX_BAR3) return ANS_BOX_BAR3;
        if (code >= ANS_BOX_NA) return 0;
        return code + 1; // -5, -4, -3, -2
    }
    if (layout == ENTRY_LIST || layout == ENTRY_PULLDOWN) return code < 1 ? 1 : code == 1 ? 2 : 0;
    if (IsCellLayout(layout)) {
        int next = code < 1 ? 1 : code + 1;
        return next <= n ? next : 0;
    }
    return code < 1 ? 1 : 0;
}

// A new zeroed table of n slots (none for n below 1) in place of the area's.
void NewTable(uint16_t src, ANS_AREA* a, int n) {
    // Released before the allocation, so the former rectangles are gone even when the new block
    // cannot be had.
    SC_FREE_FIELD(a->boxRects);
    if (n < 1) return;
    void* block = nullptr;
    ScUtil()->ShoAlloc(&block, 2 + 8 * n);
    if (QErr_Exit(src) || !block) return;
    // Zeroing comes before the count is stored, or it would wipe the count. Nine slots take 2 + 8
    // * 9 = 74 bytes.
    std::memset(block, 0, size_t(2 + 8 * n));
    pbase::StoreU16(static_cast<uint8_t*>(block), uint16_t(n));
    a->boxRects = block;
}

// Character cells of an answer width: 0 without a usable pitch.
int CellsFor(int width, const DOCUMENT* doc) {
    if (!doc || !doc->qstnr) return 0;
    int h = doc->qstnr->spacing[1];
    // Four fifths of the spacing, rounded to the nearest unit: 300 gives 2405 / 10 = 240. A pitch
    // below 1 is refused next, which also keeps the division from dividing by zero.
    int pitch = (h * 8 + 5) / 10;
    if (pitch < 1) return 0;
    // The added 1 lets a width one unit short still hold its last cell: at pitch 240, both 2399
    // and 2400 give 10 cells.
    int n = (width + 1) / pitch;
    return n > 0 ? n : 0;
}

// The caller must already have checked that ref->ans is set. Qst_AnsAreaPrepareRects or
// Qst_TickCellCount has to have made the table first; without one no code has a slot and 0xD005 is
// reported.
void StoreBoxRect(uint16_t src, TILE_REF* ref, int code, int l, int t, int r, int b) {
    const int layout = Ans_Layout(ref->ans);
    if (layout == ENTRY_GRAPHIC) {
        QErr_Report(src, 0xD011);
        return;
    }
    BOX_TABLE table = TableOf(ref->ans);
    int slot = SlotOf(layout, table.slots, code);
    if (slot < 0) {
        QErr_Report(src, 0xD005);
        return;
    }
    // Right and bottom are measured against the unclamped left and top. From -20 to 50 becomes 0
    // to 50. From -20 to -5 becomes 0 to -5, which IsEmpty treats as no box. An inverted rectangle
    // at positive coordinates collapses to zero size and is skipped too.
    int right = std::max(r, l), bottom = std::max(b, t);
    PutSlotRect(table, slot, std::max(l, 0), std::max(t, 0), right, bottom);
}

// bits must be given exactly when n is above 0; any other pairing is reported as 0xD011. A null
// pointer with n = 0 removes the stored bits. The caller keeps its own array, since a copy is
// stored.
void SetBits(uint16_t src, TILE_REF* ref, const uint8_t* bits, int n, bool hidden) {
    BOX_LAYOUT* b = BoxFor(src, ref, n >= 0 && (bits != nullptr) == (n > 0), 0xD011);
    if (!b) return;
    uint8_t* copy = nullptr;
    if (bits) {
        // One bit per box, rounded up to whole bytes: 10 boxes take 2 bytes.
        int bytes = (n + 7) / 8;
        void* v = nullptr;
        ScUtil()->ShoAlloc(&v, bytes);
        if (QErr_Exit(src) || !v) return;
        std::memcpy(v, bits, size_t(bytes));
        copy = static_cast<uint8_t*>(v);
    }
    // The copy is finished before the old block is freed, so a failed allocation leaves the former
    // bits in place.
    if (hidden) {
        SC_FREE_FIELD(b->boxBits1);
        b->boxBits1 = copy;
    } else {
        SC_FREE_FIELD(b->boxBits2);
        b->boxBits2 = copy;
    }
}

} // namespace

// ---- Text paragraph ----

int Qst_TileTextAlign(const TILE_REF* ref) {
    // The alignment is the low two bits of just; the remaining bits belong to other settings and
    // are masked off.
    const QTEXT_PARA* p = ParaOf(kSrcTextAlign, ref);
    return p ? int(p->just & 3) : 0;
}

// A stored TILE_AUTO is returned as it is, so callers must test for it before doing arithmetic.
// The 0 given for a missing paragraph looks like a real zero indent; the report tells them apart.
int Qst_TileLeftIndent(const TILE_REF* ref) {
    const QTEXT_PARA* p = ParaOf(kSrcLeftIndent, ref);
    return p ? p->leftIndent : 0;
}

int Qst_TileFirstIndent(const TILE_REF* ref) {
    const QTEXT_PARA* p = ParaOf(kSrcFirstIndent, ref);
    return p ? p->firstIndent : 0;
}

int Qst_TileRightIndent(const TILE_REF* ref) {
    const QTEXT_PARA* p = ParaOf(kSrcRightIndent, ref);
    return p ? p->rightIndent : 0;
}

// Serves both text paragraphs and inline items, the paragraph first, and reports only when the
// reference has neither. Qst_TileSetTextStyle accepts paragraphs alone.
int Qst_TileTextStyle(const TILE_REF* ref) {
    if (!QTile_Enter(kSrcTextStyle, ref)) return 0;
    if (ref->para) return ref->para->textStyle;
    if (ref->inl) return ref->inl->graphic.textStyle;
    QErr_Report(kSrcTextStyle, 0xD011);
    return 0;
}

// The block still belongs to the paragraph, and Qst_TileSetTextWrap frees it when another one is
// set.
TEXTWRAP* Qst_TileTextWrap(const TILE_REF* ref) {
    const QTEXT_PARA* p = ParaOf(kSrcTextWrap, ref);
    return p ? static_cast<TEXTWRAP*>(p->cache20) : nullptr;
}

RECT Qst_TileTextRect(const TILE_REF* ref) {
    if (!QTile_Enter(kSrcTextRect, ref) || !Need(kSrcTextRect, ref->qhead)) return RECT{};
    return ToRect(ref->qhead->contents);
}

void Qst_TileSetTextAlign(TILE_REF* ref, int align) {
    // Replaces the low two bits and keeps the others: just 0x14 with align 2 becomes 0x16.
    if (QTEXT_PARA* p = ParaFor(kSrcSetTextAlign, ref, align >= 0 && align <= 3))
        p->just = uint16_t((p->just & ~3u) | unsigned(align));
}

void Qst_TileSetLeftIndent(TILE_REF* ref, int twips) {
    if (QTEXT_PARA* p =
            ParaFor(kSrcSetLeftIndent, ref, Auto(twips) || (twips >= 0 && twips <= kIndentMax)))
        p->leftIndent = int16_t(twips);
}

void Qst_TileSetRightIndent(TILE_REF* ref, int twips) {
    if (QTEXT_PARA* p =
            ParaFor(kSrcSetRightIndent, ref, Auto(twips) || (twips >= 0 && twips <= kIndentMax)))
        p->rightIndent = int16_t(twips);
}

// Unlike the left and right indents this one may be negative, which gives a hanging first line.
void Qst_TileSetFirstIndent(TILE_REF* ref, int twips) {
    if (QTEXT_PARA* p = ParaFor(kSrcSetFirstIndent, ref,
                                Auto(twips) || (twips >= -kIndentMax && twips <= kIndentMax)))
        p->firstIndent = int16_t(twips);
}

void Qst_TileSetTextStyle(TILE_REF* ref, int style) {
    if (QTEXT_PARA* p = ParaFor(kSrcSetTextStyle, ref, style >= 1 && style <= 32767))
        p->textStyle = int16_t(style);
}

// On success the paragraph takes over wrap without copying it. If an error stops the call, wrap is
// not stored and stays with the caller.
void Qst_TileSetTextWrap(TILE_REF* ref, TEXTWRAP* wrap) {
    QTEXT_PARA* p = ParaFor(kSrcSetTextWrap, ref, true);
    // Setting the block already held must end here, or the free below would destroy the very block
    // about to be stored.
    if (!p || p->cache20 == wrap) return;
    SC_FREE_FIELD(p->cache20);
    if (QErr_Exit(kSrcSetTextWrap)) return;
    p->cache20 = wrap;
}

void Qst_TileSetTextRect(TILE_REF* ref, const RECT* rect) {
    if (!QTile_Enter(kSrcSetTextRect, ref) || !Need(kSrcSetTextRect, ref->qhead)) return;
    if (!rect) return QErr_Report(kSrcSetTextRect, 0xD005);
    ref->qhead->contents = TILE_RECT{rect->left, rect->top, rect->right, rect->bottom};
}

// ---- Answer area ----

RECT Qst_AnsAreaRect(const TILE_REF* ref) {
    const ANS_AREA* a = AreaOf(kSrcAnsRect, ref);
    return a ? ToRect(a->rect) : RECT{};
}

// Points into the live area, so writes through it change the tile directly and skip the checks of
// Qst_AnsAreaSetRect. It must not outlive the area.
TILE_RECT* Qst_AnsAreaRectPtr(const TILE_REF* ref) {
    const ANS_AREA* a = AreaOf(kSrcAnsRectPtr, ref);
    return a ? &ref->ans->rect : nullptr;
}

int Qst_AnsAreaLayout(const TILE_REF* ref) {
    return Ans_Layout(AreaOf(kSrcAnsLayout, ref));
}

int Qst_AnsAreaLabelStyle(const TILE_REF* ref) {
    const ANS_AREA* a = AreaOf(kSrcAnsLabelStyle, ref);
    return a ? a->labelStyle : 0;
}

int Qst_AnsAreaIsRightOfText(const TILE_REF* ref) {
    const ANS_AREA* a = AreaOf(kSrcAnsRight, ref);
    return a && (a->flags & ANS_F_RIGHT_OF_TEXT) ? 1 : 0;
}

// Looks at the tail before the box layout, the same order Qst_AnsAreaSetEntryWidth writes in, so a
// width that was set is the one read back. With neither record it answers TILE_AUTO and reports
// nothing.
int Qst_AnsAreaEntryWidth(const TILE_REF* ref) {
    if (!QTile_Enter(kSrcAnsEntryWidth, ref)) return TILE_AUTO;
    if (ref->tail) return ref->tail->entryWidth;
    if (ref->box) return ref->box->entryWidth;
    return TILE_AUTO;
}

// TILE_AUTO can mean either that the step is automatic or that the tile has no box layout.
int Qst_AnsAreaBoxStep(const TILE_REF* ref) {
    const BOX_LAYOUT* b = BoxOf(kSrcBoxStep, ref);
    return b ? b->boxStep : TILE_AUTO;
}

int Qst_AnsAreaFirstBoxOfs(const TILE_REF* ref) {
    const BOX_LAYOUT* b = BoxOf(kSrcFirstBoxOfs, ref);
    return b ? b->firstBox : TILE_AUTO;
}

int Qst_AnsAreaUsedBoxStep(const TILE_REF* ref) {
    const BOX_LAYOUT* b = BoxOf(kSrcUsedBoxStep, ref);
    return b ? b->usedStep : TILE_AUTO;
}

int Qst_AnsAreaFirstBoxCentre(const TILE_REF* ref) {
    const BOX_LAYOUT* b = BoxOf(kSrcFirstBoxCentre, ref);
    return b ? Box_FirstCentre(b) : TILE_AUTO;
}

int Qst_AnsAreaHasBreaks(const TILE_REF* ref, const SCALE_RCD* scale) {
    if (!QTile_Enter(kSrcHasBreaks, ref)) return 0;
    // The scale's box count bounds the search, so bits left over beyond the last box are not taken
    // for breaks. No scale or no boxes means no breaks.
    int n = scale ? Scale_GetBoxCount(scale) : 0;
    if (QErr_Exit(kSrcHasBreaks) || n <= 0) return 0;
    const BOX_LAYOUT* b = ref->box;
    if (!b || !b->boxBits2 || Ans_Layout(ref->ans) != ENTRY_CHECKBOXES) return 0;
    // Bits past the end of the block count as clear.
    int bytes = std::min(int(ScUtil()->ShoSize(b->boxBits2)), (n + 7) / 8);
    // Bits run from the lowest of each byte: index 10 is byte 1, mask 0x04. With 12 boxes but a
    // 1-byte block, the loop stops at index 8.
    for (int i = 0; i < n && i / 8 < bytes; ++i)
        if (b->boxBits2[i / 8] & (1u << (i % 8))) return 1;
    return 0;
}

void Qst_AnsAreaSetRect(TILE_REF* ref, const RECT* rect) {
    // A null rect makes the value test fail, so AreaFor returns null and rect is not dereferenced.
    if (ANS_AREA* a = AreaFor(kSrcSetAnsRect, ref, rect != nullptr))
        a->rect = TILE_RECT{rect->left, rect->top, rect->right, rect->bottom};
}

// Keeps the other flag bits but leaves the box rectangle table alone. Since SlotOf reads that
// table by the current layout, Qst_AnsAreaPrepareRects must run again after the layout changes.
void Qst_AnsAreaSetLayout(TILE_REF* ref, int layout) {
    if (ANS_AREA* a = AreaFor(kSrcSetLayout, ref, layout >= 0 && layout <= ENTRY_BAR_CODE))
        a->flags = uint16_t((a->flags & ~ANS_F_LAYOUT) | unsigned(layout));
}

void Qst_AnsAreaSetLabelStyle(TILE_REF* ref, int style) {
    if (ANS_AREA* a = AreaFor(kSrcSetLabelStyle, ref, style >= 1 && style <= 32767))
        a->labelStyle = int16_t(style);
}

void Qst_AnsAreaSetRightOfText(TILE_REF* ref, int on) {
    // Tests the lowest bit of on, so 1 and 3 switch it on while 2 switches it off.
    if (ANS_AREA* a = AreaFor(kSrcSetRight, ref, true))
        a->flags =
            uint16_t((on & 1) ? a->flags | ANS_F_RIGHT_OF_TEXT : a->flags & ~ANS_F_RIGHT_OF_TEXT);
}

void Qst_AnsAreaSetEntryWidth(TILE_REF* ref, int twips) {
    const uint16_t src = kSrcSetEntryWidth;
    if (!QTile_Enter(src, ref)) return;
    if (!ref->tail && !ref->box) return QErr_Report(src, 0xD011);
    if (!Auto(twips) && (twips < 1 || twips > 32767)) return QErr_Report(src, 0xD005);
    if (ref->tail)
        ref->tail->entryWidth = int16_t(twips);
    else
        ref->box->entryWidth = int16_t(twips);
}

void Qst_AnsAreaSetBoxStep(TILE_REF* ref, int twips) {
    if (BOX_LAYOUT* b = BoxFor(kSrcSetBoxStep, ref, Auto(twips) || (twips >= 1 && twips <= 32767)))
        b->boxStep = int16_t(twips);
}

void Qst_AnsAreaSetFirstBoxOfs(TILE_REF* ref, int twips) {
    if (BOX_LAYOUT* b =
            BoxFor(kSrcSetFirstBoxOfs, ref, Auto(twips) || (twips >= 1 && twips <= 32767)))
        b->firstBox = int16_t(twips);
}

// Holds a computed step, so TILE_AUTO gets no exemption from the range test here, while 0 is
// accepted, unlike in Qst_AnsAreaSetBoxStep.
void Qst_AnsAreaSetUsedBoxStep(TILE_REF* ref, int twips) {
    if (BOX_LAYOUT* b = BoxFor(kSrcSetUsedBoxStep, ref, twips >= 0 && twips <= 32767))
        b->usedStep = int16_t(twips);
}

void Qst_AnsAreaSetFirstBoxCentre(TILE_REF* ref, int twips) {
    if (BOX_LAYOUT* b = BoxFor(kSrcSetFirstBoxCentre, ref, twips >= 1 && twips <= 32767))
        Box_SetFirstCentre(b, twips);
}

void Qst_AnsAreaSetOrdering(TILE_REF* ref, int ordering) {
    if (BOX_LAYOUT* b = BoxFor(kSrcSetOrdering, ref, ordering >= 0 && ordering <= 3, 0xD011))
        Box_SetOrdering(b, ordering);
}

void Qst_AnsAreaSetWebNaBox(TILE_REF* ref, int choice) {
    // The choice is placed from bit 25 up: 2 becomes 0x04000000. The old field is cleared first,
    // or changing 1 to 2 would leave 3.
    if (BOX_LAYOUT* b = BoxFor(kSrcSetWebNaBox, ref, choice >= 0 && choice <= 2, 0xD011))
        b->flags = (b->flags & ~BOX_F_WEB_NA_BOX) | (uint32_t(choice) << 25);
}

void Qst_AnsAreaSetBoxOrder(TILE_REF* ref, const uint8_t* list) {
    const uint16_t src = kSrcSetBoxOrder;
    BOX_LAYOUT* b = BoxFor(src, ref, true);
    // Passing the list already held changes nothing and spares a needless copy.
    if (!b || (list && list == b->boxOrder)) return;
    // Copied before the old list is freed, so a failed copy keeps the former order. The caller
    // still owns list.
    uint8_t* copy = QSho_Copy(list);
    if (QErr_Exit(src)) return;
    SC_FREE_FIELD(b->boxOrder);
    b->boxOrder = copy;
}

void Qst_AnsAreaSetHiddenBoxes(TILE_REF* ref, const uint8_t* bits, int n) {
    SetBits(kSrcSetHidden, ref, bits, n, true);
}

void Qst_AnsAreaSetBreakBoxes(TILE_REF* ref, const uint8_t* bits, int n) {
    SetBits(kSrcSetBreaks, ref, bits, n, false);
}

// Takes over the block itself, as Qst_TileSetTextWrap does, whereas Qst_AnsAreaSetBoxOrder and the
// bit setters store copies.
void Qst_AnsAreaSetLabelBlock(TILE_REF* ref, void* block) {
    BOX_LAYOUT* b = BoxFor(kSrcSetLabelBlock, ref, true);
    if (!b || b->textWrap == block) return;
    SC_FREE_FIELD(b->textWrap);
    if (QErr_Exit(kSrcSetLabelBlock)) return;
    b->textWrap = block;
}

int Qst_TileDotFill(const TILE_REF* ref, const DOCUMENT* doc) {
    const uint16_t src = kSrcDotFill;
    if (!QTile_Enter(src, ref) || !Need(src, ref->qhead)) return 0;
    const QSTNR_SETTINGS* q = doc ? doc->qstnr : nullptr;
    // A web questionnaire answers 0 before the tile's own setting is read, so an unset field is
    // not reported there.
    if (q && q->web) return 0;
    // Bits 5 and 6 hold the tile's choice: 1 follows the questionnaire's flag, 2 is on, 3 is off,
    // and 0 is an error. For example, flags2 of 0x40 gives 2.
    switch ((ref->qhead->flags2 >> 5) & 3) {
    case 1:
        return q && (q->flags & 1) ? 1 : 0;
    case 2:
        return 1;
    case 3:
        return 0;
    default:
        QErr_Report(src, 0xD011);
        return 0;
    }
}

// ---- Box rectangles ----

void Qst_AnsAreaPrepareRects(TILE_REF* ref, const SCALE_RCD* scale, const DOCUMENT* doc) {
    const uint16_t src = kSrcPrepareRects;
    if (!QTile_Enter(src, ref) || !Need(src, ref->ans)) return;
    ANS_AREA* a = ref->ans;
    if (!scale) {
        SC_FREE_FIELD(a->boxRects);
        return;
    }
    const int layout = Ans_Layout(a);
    int n = 1;
    // Checked before NewTable, so a layout that cannot have boxes leaves the present table
    // untouched.
    if (layout < 1 || layout > ENTRY_BAR_CODE || layout == ENTRY_GRAPHIC) {
        QErr_Report(src, 0xD011);
        return;
    }
    if (IsBoxLayout(layout)) {
        // Four reserved slots plus one for each position: 5 positions give 9 slots, the last being
        // code 5 at slot 8.
        n = Scale_GetAnsPosCount(scale) + 4;
        if (QErr_Exit(src)) return;
    } else if (layout == ENTRY_LIST || layout == ENTRY_PULLDOWN) {
        n = 2;
    } else if (layout == ENTRY_BAR_GRAPH) {
        n = 4;
    } else if (IsCellLayout(layout)) {
        int chars = scale->pattern ? GetPatternChars(scale->pattern, 1, nullptr) : 0;
        // A pattern's character count takes precedence over the answer width. If neither yields a
        // cell, NewTable leaves the area without a table.
        n = chars > 0 ? chars : CellsFor(a->ansWidth, doc);
    }
    NewTable(src, a, n);
}

// More than a count: it replaces the area's table with an empty one for this width, so rectangles
// set earlier are lost. Returns 0 when the table could not be made.
int Qst_TickCellCount(TILE_REF* ref, int width, const DOCUMENT* doc) {
    const uint16_t src = kSrcTickCells;
    if (!QTile_Enter(src, ref) || !Need(src, ref->ans)) return 0;
    int n = CellsFor(width, doc);
    NewTable(src, ref->ans, n);
    return QErr_Exit(src) ? 0 : n;
}

void Qst_SetAnsBoxRect(TILE_REF* ref, int code, int left, int top, int right, int bottom) {
    if (!QTile_Enter(kSrcSetBoxRect, ref) || !Need(kSrcSetBoxRect, ref->ans)) return;
    StoreBoxRect(kSrcSetBoxRect, ref, code, left, top, right, bottom);
}

void Qst_SetAnsBoxRectIfAny(TILE_REF* ref, int code, int left, int top, int right, int bottom) {
    const uint16_t src = kSrcSetBoxRectIfAny;
    if (!QTile_Enter(src, ref) || !Need(src, ref->ans)) return;
    // A missing table is reported here as 0xD011. Through Qst_SetAnsBoxRect the same case reaches
    // SlotOf and reports 0xD005, except under ENTRY_GRAPHIC.
    if (!TableOf(ref->ans).block) return QErr_Report(src, 0xD011);
    StoreBoxRect(src, ref, code, left, top, right, bottom);
}

// The caller starts with *code at 0 and passes the same variable back until the result is 0. With
// 9 slots in a box layout and just boxes 2 and 4 placed, the calls give 2, then 4, then 0 with
// *code left at 5.
int Qst_NextAnsBox(const TILE_REF* ref, int* code, RECT* out) {
    const uint16_t src = kSrcNextBox;
    if (out) *out = RECT{};
    if (!QTile_Enter(src, ref) || !Need(src, ref->ans)) return 0;
    if (!code) {
        QErr_Report(src, 0xD005);
        return 0;
    }
    const int layout = Ans_Layout(ref->ans);
    if (layout == ENTRY_GRAPHIC) {
        QErr_Report(src, 0xD011);
        return 0;
    }
    BOX_TABLE t = TableOf(ref->ans);
    for (int c = NextCode(layout, t.slots, *code); c != 0; c = NextCode(layout, t.slots, c)) {
        *code = c;
        int slot = SlotOf(layout, t.slots, c);
        // Codes from NextCode may have no slot, and SlotRect must not be given -1.
        if (slot < 0) continue;
        RECT r = SlotRect(t, slot);
        if (IsEmpty(r)) continue;
        if (out) *out = r;
        return 1;
    }
    return 0;
}

void Qst_GetAnsBoxRect(const TILE_REF* ref, RECT* out, int code, int dx, int dy) {
    const uint16_t src = kSrcGetBoxRect;
    if (out) *out = RECT{};
    if (!QTile_Enter(src, ref) || !Need(src, ref->ans)) return;
    if (!out) return QErr_Report(src, 0xD005);
    const int layout = Ans_Layout(ref->ans);
    if (layout == ENTRY_GRAPHIC) return QErr_Report(src, 0xD011);
    if (code == ANS_BOX_UNION) {
        RECT u{}, r;
        bool any = false;
        int c = 0;
        while (Qst_NextAnsBox(ref, &c, &r) && c != ANS_BOX_EXTRA) {
            // The first rectangle seeds the union. Merging it into the zero rectangle instead
            // would pull left and top to 0.
            if (!any) {
                u = r;
                any = true;
            } else {
                u = RECT{std::min(u.left, r.left), std::min(u.top, r.top),
                         std::max(u.right, r.right), std::max(u.bottom, r.bottom)};
            }
        }
        if (!QErr_Exit(src)) *out = u;
        return;
    }
    BOX_TABLE t = TableOf(ref->ans);
    int slot = SlotOf(layout, t.slots, code);
    // A code without a slot, or a missing table, leaves *out zero and reports nothing, unlike the
    // setters.
    if (slot < 0) return;
    // An unplaced slot comes back shifted but still without size: offsets 10 and 20 give 10, 20,
    // 10, 20.
    RECT r = SlotRect(t, slot);
    *out = RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// No document or no questionnaire settings counts as paper. Either of the web and kiosk flags is
// enough to make it 0.
int Doc_IsPaperQstnr(const DOCUMENT* doc) {
    if (!doc || !doc->qstnr) return 1;
    return doc->qstnr->web || doc->qstnr->kiosk ? 0 : 1;
}
