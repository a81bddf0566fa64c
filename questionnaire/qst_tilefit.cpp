// Fitting question tiles and grid columns to their scales, and the space
// above a tile's contents.
#include "questionnaire/qst_tilefit.h"

#include <algorithm>

#include "project/doc.h"
#include "project/docsettings.h"
#include "project/project.h"
#include "questionnaire/grid_tile_int.h"
#include "questionnaire/qst_ansarea.h"
#include "questionnaire/qst_anspos.h"
#include "questionnaire/qst_edit.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "tiles/tile_access.h"
#include "tiles/tile_listops.h"
#include "tiles/txsty.h"

namespace {

// Makes a tile's answer area agree with its scale and the document's medium, and places the tile's
// contents below the space above them. The rule functions intersect bit sets of layouts or test
// ranges of label styles; the reset functions write defaults; the fit functions call both and
// change an area's record kind where the scale demands it. A question tile changes kind by being
// rebuilt, while a grid column flips flags between two record slots it already has. A fit settles
// the record kind first, then the layout, then label style, box order and positions, because each
// step reads what the one before it left. Errors are reported under the code of the public
// operation, which helpers receive as src.
enum : uint16_t {
    kSrcEntryRcds = 0x3DA0,
    kSrcLayoutAllowed = 0x3DA1,
    kSrcTileLayoutOk = 0x3DA2,
    kSrcColLayoutOk = 0x3DA3,
    kSrcLabelAllowed = 0x3DA4,
    kSrcTileLabelOk = 0x3DA5,
    kSrcEntryStyleOk = 0x3DA6,
    kSrcTileDefLabel = 0x3DA7,
    kSrcColDefLabel = 0x3DA8,
    kSrcTileReset = 0x3DA9,
    kSrcColReset = 0x3DAA,
    kSrcTileFit = 0x3DAB,
    kSrcColFit = 0x3DAC,
    kSrcSpaceValue = 0x3DAD,
    kSrcGetSpace = 0x3DAE,
    kSrcApplySpace = 0x3DAF,
    kSrcFitColumns = 0x3DB0,
};

// Entry layouts as bit sets (bit n for layout n).
constexpr uint32_t L(int n) {
    return 1u << n;
}
// Both ends are included: Span(14, 17) sets bits 14, 15, 16 and 17, which is 0x3C000.
constexpr uint32_t Span(int a, int b) {
    uint32_t m = 0;
    for (int i = a; i <= b; ++i)
        m |= 1u << i;
    return m;
}
// A layout must be in the set of its medium, its tile type and its scale kind to be allowed, so a
// new layout has to be added to one set of each group. Number 9 is in none of them.
constexpr uint32_t kPaperSet = L(1) | L(2) | L(3) | L(4) | L(5) | L(6) | L(8) | Span(14, 17);
constexpr uint32_t kScreenSet = L(3) | L(7) | L(8) | L(10) | L(11) | L(12) | L(13) | L(15) | L(16);
constexpr uint32_t kWebSet = L(3) | L(7) | L(8) | L(10) | L(11);
constexpr uint32_t kQstTileSet = Span(1, 8) | L(10) | L(11) | Span(14, 17);
constexpr uint32_t kGridTileSet = L(1) | L(3) | L(4) | L(5) | L(6) | L(8) | Span(10, 17);
constexpr uint32_t kMultiBoxSet = L(1) | L(2) | L(3) | L(7) | L(8);
constexpr uint32_t kSingleBoxSet = L(1) | L(2) | L(3) | L(4) | L(7) | L(8) | Span(10, 13);
constexpr uint32_t kRatingSet = Span(1, 8) | Span(10, 13);
// kWordSet and kBoxSet share no layout. The layout number alone therefore tells which record kind
// an area needs, and the fit relies on this when it chooses between switching records and keeping
// them.
constexpr uint32_t kWordSet = L(1) | L(2) | L(3) | L(7) | Span(14, 17);
constexpr uint32_t kBoxSet = L(4) | L(5) | L(6) | L(8) | Span(10, 13);

// Written sub-kinds (scale flag bits 7-10).
constexpr uint32_t kWrittenSubKind = 0x780;
// These values are compared with the flags after masking by kWrittenSubKind, without a shift.
constexpr uint32_t kLongUnique = 0x180;
constexpr uint32_t kShortMulti = 0x100;

constexpr uint16_t kLinesBits = ANS_F_LINES;

// Also covers a null scale, so callers may read the scale's fields once this has returned true.
bool HasPattern(const SCALE_RCD* s) {
    return s && s->pattern && s->pattern[0];
}
bool IsBoxScale(int kind) {
    return kind == SC_RATING || kind == SC_CHECKBOX || kind == SC_RANK;
}
bool IsEntryScale(int kind) {
    return kind == SC_WRITTEN || kind == SC_NUMBERS || kind == SC_DATETIME;
}
bool CheckboxWithOther(const SCALE_RCD* s) {
    return Scale_Kind(s) == SC_CHECKBOX && Scale_HasOther(s);
}
// Scales whose box order is fixed: hidden boxes and shuffled orders go.
bool FixedOrder(const SCALE_RCD* s) {
    const int k = Scale_Kind(s);
    const int order = Scale_BoxOrder(s);
    return k == SC_RATING || k == SC_RANK || (k == SC_CHECKBOX && (order == 1 || order == 2));
}

int Layout(const ANS_AREA* a) {
    return a ? a->flags & ANS_F_LAYOUT : 0;
}
// Only the layout bits change; the record-kind, right-of-text and line bits in the same word stay
// as they are.
void SetLayout(ANS_AREA* a, int layout) {
    a->flags = uint16_t((a->flags & ~ANS_F_LAYOUT) | unsigned(layout & ANS_F_LAYOUT));
}
void SetRight(ANS_AREA* a, bool on) {
    a->flags = uint16_t(on ? a->flags | ANS_F_RIGHT_OF_TEXT : a->flags & ~ANS_F_RIGHT_OF_TEXT);
}
// The count is cut to six bits and put at bit 8, so 3 becomes 0x300 and 64 would wrap to 0.
void SetLines(ANS_AREA* a, int lines) {
    a->flags = uint16_t((a->flags & ~kLinesBits) | (unsigned(lines & 0x3F) << 8));
}
int LabelStyleOf(const BOX_LAYOUT* b) {
    return b ? int((b->flags >> 12) & 0xF) : 0;
}
// The style sits in bits 12 to 15 of the box flags: style 2 is stored as 0x2000, and a value above
// 15 loses its upper bits.
void SetLabelStyle(BOX_LAYOUT* b, int style) {
    b->flags = (b->flags & ~BOX_F_LABEL_STYLE) | (uint32_t(style & 0xF) << 12);
}

bool IsQstTile(const TILE_REF* ref) {
    return ref && (ref->qst || ref->qstBoxes);
}

// The answer records of an area: the area, the records in force and, for a
// grid column, both record slots between which the area switches.
struct RCDS {
    ANS_AREA* ans = nullptr;
    QST_TAIL* tail = nullptr;
    BOX_LAYOUT* box = nullptr;
    QST_TAIL* tailSlot = nullptr;
    BOX_LAYOUT* boxSlot = nullptr;
};

// Gives null unless the whole record i lies inside the block. With 12-byte records, i = 2 needs a
// block of at least 36 bytes.
template <class T> T* Slot(T* block, int i) {
    if (!block || i < 0 || ScUtil()->ShoSize(block) < int32_t((i + 1) * sizeof(T))) return nullptr;
    return &block[i];
}

// Column-list entry i of a grid tile.
bool ColumnRcds(uint16_t src, const TILE_GRID* g, int i, RCDS* out) {
    // The list holds two-byte entries, so the count is limited by the stored block as well as by
    // colCount. A count of 5 over an 8-byte block gives 4 usable entries.
    const int count =
        g->colList ? std::min<int>(g->colCount, ScUtil()->ShoSize(g->colList) / 2) : 0;
    // An entry of zero or less names no column to fit and is reported as an error, so a caller
    // walking the grid must skip such entries itself.
    if (i < 0 || i >= count || g->colList[i] <= 0) {
        QErr_Report(src, 0xD005);
        return false;
    }
    out->ans = Slot(g->colAnsAreas, i);
    out->tailSlot = Slot(g->colTails, i);
    out->boxSlot = Slot(g->colBoxes, i);
    if (!out->ans) {
        QErr_Report(src, 0xD011);
        return false;
    }
    // The area's flags decide which slot is in force. The other slot is still handed out in
    // tailSlot or boxSlot, which is what lets SwitchColumn change over later.
    out->tail = (out->ans->flags & ANS_F_ENTRY_WIDTH) ? out->tailSlot : nullptr;
    out->box = (out->ans->flags & ANS_F_BOX_LAYOUT) ? out->boxSlot : nullptr;
    // A flag without its record is an error. By then out is partly filled, so callers must not use
    // it after a false return.
    if (((out->ans->flags & ANS_F_ENTRY_WIDTH) && !out->tail) ||
        ((out->ans->flags & ANS_F_BOX_LAYOUT) && !out->box)) {
        QErr_Report(src, 0xD011);
        return false;
    }
    return true;
}

// The current column of a grid tile reference (its row in a transposed one).
int CurColumn(const TILE_REF* ref) {
    return gridtile::Transposed(ref->grid) ? ref->walk.row : ref->walk.col;
}

// A reference whose current area is the records' (for the position builder
// and the answer-area operations).
TILE_REF At(const TILE_REF* ref, const RCDS& r) {
    // The copy points at the same records, so writes through it reach the tile. Only the three
    // pointers differ, which matters after SwitchColumn, since that updates the RCDS and not the
    // reference.
    TILE_REF t = *ref;
    t.ans = r.ans;
    t.tail = r.tail;
    t.box = r.box;
    return t;
}

const TXSTY_LIST* Styles() {
    PROJECT* p = Proj_Get();
    return p ? static_cast<const TXSTY_LIST*>(p->slot[PS_TXSTY]) : nullptr;
}
// A text style number that names no style of the project's list; without a
// list nothing is known to be wrong.
bool BadStyle(int n) {
    const TXSTY_LIST* l = Styles();
    return l && (n < 1 || n > l->count);
}

// Brings a box layout to its defaults: automatic sizes, no column, label-line or ordering bits,
// and the standard layout for the scale kind. Ratings get circles on paper and checkboxes
// elsewhere; other kinds than rating, checkbox and rank are reported, after the fields have
// already been reset.
void ResetBox(uint16_t src, ANS_AREA* a, BOX_LAYOUT* b, const SCALE_RCD* scale,
              const DOCUMENT* doc) {
    const int kind = Scale_Kind(scale);
    b->boxStep = b->firstBox = b->entryWidth = TILE_AUTO;
    b->flags &= ~(BOX_F_COLUMNS | BOX_F_LABEL_LINES | BOX_F_ORDERING);
    b->boxBits2 = QSho_Free(b->boxBits2);
    if (kind == SC_RATING)
        SetLayout(a, Qst_DocMedium(doc) != DOC_MEDIUM_PAPER ? ENTRY_CHECKBOXES : ENTRY_CIRCLE);
    else if (kind == SC_CHECKBOX || kind == SC_RANK)
        SetLayout(a, ENTRY_CHECKBOXES);
    else
        QErr_Report(src, 0xD011);
}

// Switches a grid column's area to its entry-width word or its box layout.
bool SwitchColumn(uint16_t src, RCDS* r, bool toBox) {
    // The target slot is tested before any flag is touched, so a failed switch leaves the area as
    // it was.
    if (toBox ? !r->boxSlot : !r->tailSlot) {
        QErr_Report(src, 0xD011);
        return false;
    }
    ANS_AREA* a = r->ans;
    // Setting one bit and clearing the other in one step keeps the two record kinds exclusive. The
    // pointers in r are changed to match, and the slots stay, so the column can switch back.
    a->flags = uint16_t(toBox ? (a->flags | ANS_F_BOX_LAYOUT) & ~ANS_F_ENTRY_WIDTH
                              : (a->flags | ANS_F_ENTRY_WIDTH) & ~ANS_F_BOX_LAYOUT);
    r->box = toBox ? r->boxSlot : nullptr;
    r->tail = toBox ? nullptr : r->tailSlot;
    return true;
}

// Turns a question tile into the other record kind: the header, question
// number and paragraph move over with their blocks, and of the area its
// layout, right-of-text bit, label text style, gap and indent.
bool ConvertKind(uint16_t src, TILE_REF* ref, int kind) {
    TILE_REF to;
    Tile_NewRef(&to, kind, 1, nullptr, ref->store);
    if (QErr_Exit(src)) return false;
    // Read while the old header is still whole, because the number is stored again in whichever
    // record the new kind has.
    const int q = Tile_GetQstNum(ref);
    // The fresh tile's own header blocks are released before the structure copy overwrites the
    // pointers to them; the paragraph below is treated the same way.
    Tile_FreeQHead(to.qhead);
    *to.qhead = *ref->qhead;
    to.qhead->kind = uint8_t(kind);
    // After the structure copy both headers point at the same blocks. Clearing the old pointers
    // leaves the new tile as sole holder, so that releasing the old tile does not free them too.
    ref->qhead->cache72 = ref->qhead->cache80 = nullptr;
    Tile_FreeTextPara(to.para);
    *to.para = *ref->para;
    ref->para->cache20 = ref->para->cache24 = nullptr;
    if (to.qst) to.qst->qstNum = int16_t(q);
    if (to.qstBoxes) to.qstBoxes->qstNum = int16_t(q);
    const ANS_AREA& old = *ref->ans;
    ANS_AREA* a = to.ans;
    // The other flags keep the values the new tile was created with, because the record-kind bits
    // of the old area would not suit the new kind.
    a->flags = uint16_t((a->flags & ~(ANS_F_LAYOUT | ANS_F_RIGHT_OF_TEXT)) |
                        (old.flags & (ANS_F_LAYOUT | ANS_F_RIGHT_OF_TEXT)));
    a->labelStyle = old.labelStyle;
    a->areaSize = old.areaSize;
    a->indent = old.indent;
    // The tile's number in its list is the upper half of kindWord: 0x00050000 gives 5. It is read
    // before the reference is overwritten.
    const int n = int(ref->kindWord >> 16);
    const TILE_REF keep = *ref;
    // A tile in a list is replaced in place and the reference is then fetched again, since its
    // pointers belonged to the replaced tile. An owned tile has no list entry to update, so the
    // reference itself takes over the new records.
    if (!ref->owned && ref->list && n >= 1) {
        Tile_Replace(ref->list, &to, n);
        if (QErr_Exit(src)) return false;
        Tile_GetRef(keep.list, ref, n, keep.store);
    } else if (ref->owned) {
        TILE_REF old = *ref;
        Tile_FreeSubRcds(&old);
        if (QErr_Exit(src)) {
            Tile_FreeSubRcds(&to);
            return false;
        }
        *ref = to;
        // The new reference was made without a list, so the document number, list and store are
        // carried over from the old one.
        ref->docNum = keep.docNum;
        ref->list = keep.list;
        ref->store = keep.store;
    } else {
        // With neither a list position nor ownership there is nowhere to put the new tile, so it
        // is released and the old one stays.
        Tile_FreeSubRcds(&to);
        QErr_Report(src, 0xD011);
        return false;
    }
    return !QErr_Exit(src);
}

// The area's records for the tests: the question tile's own.
RCDS TileRcds(const TILE_REF* ref) {
    // The slots stay null here: a question tile has just one kind of record and changes it through
    // ConvertKind, not through SwitchColumn.
    RCDS r;
    r.ans = ref->ans;
    r.tail = ref->qst ? &ref->qst->tail : nullptr;
    r.box = ref->qstBoxes ? &ref->qstBoxes->box : nullptr;
    return r;
}

// Word and box are what the caller supposes, not what the area has, so a fit can ask whether the
// present layout would hold after a change of records.
bool AllowedAs(const TILE_REF* ref, int layout, const SCALE_RCD* s, const DOCUMENT* d, bool word,
               bool box) {
    return Qst_IsLayoutAllowed(ref, layout, s, nullptr, word, box, d, 1) != 0;
}
// The area's layout is allowed with the records it has now.
bool Allowed(const TILE_REF* ref, const RCDS& r, const SCALE_RCD* s, const DOCUMENT* d) {
    return AllowedAs(ref, Layout(r.ans), s, d, r.tail != nullptr, r.box != nullptr);
}

// Steps 5 to 8 of a fit on the records in force: label style, placement,
// fixed orders and positions, automatic settings.
void FinishFit(uint16_t src, TILE_REF* ref, RCDS& r, const SCALE_RCD* scale, const DOCUMENT* doc,
               bool grid, bool reset) {
    ANS_AREA* a = r.ans;
    // The order matters: the label style is settled first because the right-of-text bit follows
    // from it, and box positions are built last, from the final style and order.
    if (r.box) {
        TILE_REF at = At(ref, r);
        const int style = LabelStyleOf(r.box);
        // A grid column keeps an allowed style unless a reset is asked for. A question tile keeps
        // its style whenever it is allowed, as its callers never reset here.
        if (grid) {
            if (reset || !Qst_IsEntryStyleOk(&at, style, a, r.box, scale, doc))
                Grid_ColDefaultLabelStyle(&at, a, r.box, doc);
        } else if (!Qst_IsLabelStyleAllowed(&at, style, a, r.box, 1, doc)) {
            SetLabelStyle(r.box, 1);
        }
        // An "other" box overrules the label style. Without one, styles from 2 up put the answer
        // at the right, and styles 0 and 1 leave the bit as it was.
        if (CheckboxWithOther(scale))
            SetRight(a, false);
        else if (LabelStyleOf(r.box) >= 2)
            SetRight(a, true);
        if (FixedOrder(scale)) {
            r.box->boxBits1 = QSho_Free(r.box->boxBits1);
            const int ordering = Box_Ordering(r.box);
            // Only the random and drag orders are undone, together with their stored order; the
            // remaining orderings are kept even for a fixed-order scale.
            if (ordering == BOX_ORDER_RANDOM || ordering == BOX_ORDER_DRAG) {
                Box_SetOrdering(r.box, BOX_ORDER_SCALE);
                r.box->boxOrder = QSho_Free(r.box->boxOrder);
            }
        }
        if (QErr_Exit(src)) return;
        Qst_BuildBoxPositions(&at, scale, r.box, doc);
        if (QErr_Exit(src)) return;
    }
    // A question tile loses its own width and gap only when the line runs to the margin, whereas a
    // grid column always goes back to automatic sizes.
    if (r.tail && (grid || Layout(a) == ENTRY_LINE_TO_MARGIN)) {
        a->areaSize = a->indent = TILE_AUTO;
        r.tail->entryWidth = TILE_AUTO;
        if (grid) SetRight(a, false);
    }
    if (r.box && !CheckboxWithOther(scale)) r.box->flags &= ~BOX_F_OTHER_IN_COLUMNS;
    // On the web, sizes stored earlier are dropped whatever the scale.
    if (Qst_DocMedium(doc) == DOC_MEDIUM_WEB) {
        a->areaSize = TILE_AUTO;
        if (r.box) r.box->boxStep = r.box->firstBox = TILE_AUTO;
    }
}

// Step 9: text styles back to the defaults.
void FitStyles(TILE_REF* ref, ANS_AREA* a, const SCALE_RCD* scale) {
    // Without a scale all styles go back to their defaults. With one, only numbers outside 1 to
    // the list's count do: in a list of 5, both 0 and 6 are replaced.
    const bool all = scale == nullptr;
    if (TILE_GRID* g = ref->grid) {
        int16_t* styles[] = {&g->labelStyle, &g->headStyle, &g->scaleStyle, &g->colHeadStyle,
                             &g->value240,   &g->value264,  &g->value314};
        for (int16_t* s : styles)
            if (all || BadStyle(*s)) *s = 1;
    } else if (ref->para && (all || BadStyle(ref->para->textStyle))) {
        ref->para->textStyle = 1;
    }
    // The default for the answer label is style 2, unlike the 1 used for the texts above.
    if (a && (all || BadStyle(a->labelStyle))) a->labelStyle = 2;
}

} // namespace

// Web wins when both web and kiosk settings exist, and a missing document or missing settings
// count as paper.
int Qst_DocMedium(const DOCUMENT* doc) {
    const QSTNR_SETTINGS* q = doc ? doc->qstnr : nullptr;
    if (q && q->web) return DOC_MEDIUM_WEB;
    if (q && q->kiosk) return DOC_MEDIUM_SCREEN;
    return DOC_MEDIUM_PAPER;
}

// Finds the records an area uses now. Outputs are cleared first, so after an error they are null
// or 0. The pointers lead into the tile itself, and column is ignored for question tiles.
void Qst_TileGetEntryRcds(const TILE_REF* ref, int column, ANS_AREA** area, QST_TAIL** word,
                          BOX_LAYOUT** box, int* hasWord, int* hasBox) {
    const uint16_t src = kSrcEntryRcds;
    if (area) *area = nullptr;
    if (word) *word = nullptr;
    if (box) *box = nullptr;
    if (hasWord) *hasWord = 0;
    if (hasBox) *hasBox = 0;
    if (!QTile_Enter(src, ref)) return;
    RCDS r;
    if (ref->grid) {
        if (!ColumnRcds(src, ref->grid, column, &r)) return;
    } else if (IsQstTile(ref)) {
        r = TileRcds(ref);
        if (!r.ans || (!r.tail && !r.box)) return QErr_Report(src, 0xD011);
    } else {
        return QErr_Report(src, 0xD005);
    }
    if (area) *area = r.ans;
    if (word) *word = r.tail;
    if (box) *box = r.box;
    if (hasWord) *hasWord = r.tail ? 1 : 0;
    if (hasBox) *hasBox = r.box ? 1 : 0;
}

// Intersects the sets for medium, tile type and scale kind. For a multi-answer checkbox scale in a
// web grid, {3, 7, 8, 10, 11} becomes {3, 8, 10, 11} by the grid set and {3, 8} by the scale set.
// With keepKind, a word record then leaves {3} and a box layout {8}. The area argument is not
// read; hasWord and hasBox stand in for it and count only with keepKind.
int Qst_IsLayoutAllowed(const TILE_REF* ref, int layout, const SCALE_RCD* scale, const ANS_AREA*,
                        int hasWord, int hasBox, const DOCUMENT* doc, int keepKind) {
    if (!QTile_Enter(kSrcLayoutAllowed, ref)) return 0;
    // This range check also keeps the shift in L(layout) valid at the end.
    if (layout < 1 || layout > 17) return 0;
    uint32_t set = 0;
    switch (Qst_DocMedium(doc)) {
    case DOC_MEDIUM_WEB:
        set = kWebSet;
        break;
    case DOC_MEDIUM_SCREEN:
        set = kScreenSet;
        break;
    default:
        set = kPaperSet;
        break;
    }
    set &= ref->grid ? kGridTileSet : kQstTileSet;
    switch (Scale_Kind(scale)) {
    case SC_CHECKBOX:
        set &= Scale_IsMulti(scale) ? kMultiBoxSet : kSingleBoxSet;
        break;
    case SC_RANK:
        set &= kSingleBoxSet;
        break;
    case SC_RATING:
        set &= kRatingSet;
        break;
    // Scale kinds other than checkbox, rank and rating are treated as entries to be written.
    default:
        set &= kWordSet;
        break;
    }
    if (keepKind) {
        // Claiming both records at once leaves nothing, because the two sets do not overlap.
        if (hasWord) set &= kWordSet;
        if (hasBox) set &= kBoxSet;
    }
    // A pattern box needs a pattern to draw and is refused for one written sub-kind even with a
    // pattern. The test for the pattern comes first, so scale->flags is not read through a null
    // scale.
    if (layout == ENTRY_PATTERN_BOX &&
        (!HasPattern(scale) ||
         (Scale_Kind(scale) == SC_WRITTEN && (scale->flags & kWrittenSubKind) == kShortMulti)))
        return 0;
    return (set & L(layout)) ? 1 : 0;
}

// Takes the record kind from the records the question tile really has, where the grid version
// below reads it from the area's flags.
int Qst_TileIsLayoutOk(const TILE_REF* ref, int layout, const SCALE_RCD* scale, const DOCUMENT* doc,
                       int keepKind) {
    const uint16_t src = kSrcTileLayoutOk;
    if (!QTile_Enter(src, ref)) return 0;
    if (!IsQstTile(ref)) {
        QErr_Report(src, 0xD005);
        return 0;
    }
    const RCDS r = TileRcds(ref);
    return Qst_IsLayoutAllowed(ref, layout, scale, r.ans, r.tail != nullptr, r.box != nullptr, doc,
                               keepKind);
}

// Works on the area passed in, which may be a work column's, so it does not look up the tile's own
// column records.
int Grid_ColIsLayoutOk(const TILE_REF* ref, int layout, const ANS_AREA* area,
                       const SCALE_RCD* scale, const DOCUMENT* doc, int keepKind) {
    const uint16_t src = kSrcColLayoutOk;
    if (!QTile_Enter(src, ref)) return 0;
    if (!area) {
        QErr_Report(src, 0xD005);
        return 0;
    }
    return Qst_IsLayoutAllowed(ref, layout, scale, area, (area->flags & ANS_F_ENTRY_WIDTH) != 0,
                               (area->flags & ANS_F_BOX_LAYOUT) != 0, doc, keepKind);
}

// Without a box layout, a style passes only if there is no box record or it says "no label". A
// question tile has a single valid style. In a grid the medium and layout give a range: on paper a
// ruler takes 1 to 5, and a layout outside the four listed takes only 7.
int Qst_IsLabelStyleAllowed(const TILE_REF* ref, int style, const ANS_AREA* area,
                            const BOX_LAYOUT* box, int hasBox, const DOCUMENT* doc) {
    if (!QTile_Enter(kSrcLabelAllowed, ref)) return 0;
    if (!hasBox) return !box || style == 0 || style == LABEL_NONE ? 1 : 0;
    if (!ref->grid) return style == LABEL_RIGHT_OF_BOXES ? 1 : 0;
    const int layout = Layout(area);
    auto within = [&](int lo, int hi) { return style >= lo && style <= hi ? 1 : 0; };
    switch (Qst_DocMedium(doc)) {
    case DOC_MEDIUM_WEB:
        return layout == ENTRY_CHECKBOXES ? within(1, 2) : within(7, 7);
    case DOC_MEDIUM_SCREEN:
        if (layout == ENTRY_CHECKBOXES) return within(1, 5);
        if (layout == ENTRY_BAR_GRAPH) return within(2, 5);
        if (layout == ENTRY_BUTTONS) return within(6, 6);
        return within(7, 7);
    default:
        return layout == ENTRY_CIRCLE || layout == ENTRY_NUMBERED_RULER || layout == ENTRY_RULER ||
                       layout == ENTRY_CHECKBOXES
                   ? within(1, 5)
                   : within(7, 7);
    }
}

// The style is judged for a box layout in every case, so a tile without box records is an error
// rather than a "no".
int Qst_TileIsLabelStyleOk(const TILE_REF* ref, int style, const SCALE_RCD*, const DOCUMENT* doc) {
    const uint16_t src = kSrcTileLabelOk;
    if (!QTile_Enter(src, ref)) return 0;
    if (!ref->qstBoxes) {
        QErr_Report(src, 0xD005);
        return 0;
    }
    return Qst_IsLabelStyleAllowed(ref, style, ref->ans, ref->box, 1, doc);
}

// Whether the area has a box layout is read from its flags, so these must already match the box
// record passed in.
int Qst_IsEntryStyleOk(const TILE_REF* ref, int style, const ANS_AREA* area, const BOX_LAYOUT* box,
                       const SCALE_RCD*, const DOCUMENT* doc) {
    const uint16_t src = kSrcEntryStyleOk;
    if (!QTile_Enter(src, ref)) return 0;
    if (!area) {
        QErr_Report(src, 0xD005);
        return 0;
    }
    return Qst_IsLabelStyleAllowed(ref, style, area, box, (area->flags & ANS_F_BOX_LAYOUT) != 0,
                                   doc);
}

// Bar graphs and buttons are reported as errors in a question tile, and the stored style is then
// left unchanged.
void Qst_TileDefaultLabelStyle(TILE_REF* ref, const DOCUMENT*) {
    const uint16_t src = kSrcTileDefLabel;
    if (!QTile_Enter(src, ref)) return;
    if (!ref->qstBoxes) return QErr_Report(src, 0xD011);
    const int layout = Layout(ref->ans);
    if (layout == ENTRY_BAR_GRAPH || layout == ENTRY_BUTTONS) return QErr_Report(src, 0xD005);
    SetLabelStyle(&ref->qstBoxes->box, LABEL_RIGHT_OF_BOXES);
}

// Chooses by layout alone. The layout must therefore be final before this is called, which
// FinishFit ensures by running after the reset.
void Grid_ColDefaultLabelStyle(TILE_REF* ref, ANS_AREA* area, BOX_LAYOUT* box, const DOCUMENT*) {
    const uint16_t src = kSrcColDefLabel;
    if (!QTile_Enter(src, ref)) return;
    if (!area || !box) return QErr_Report(src, 0xD005);
    switch (Layout(area)) {
    case ENTRY_CIRCLE:
    case ENTRY_NUMBERED_RULER:
    case ENTRY_RULER:
    case ENTRY_CHECKBOXES:
        return SetLabelStyle(box, LABEL_HORIZONTAL_ABOVE);
    case ENTRY_BAR_GRAPH:
        return SetLabelStyle(box, LABEL_VERTICAL_ABOVE);
    case ENTRY_BUTTONS:
        return SetLabelStyle(box, LABEL_LISTED_ABOVE);
    default:
        return SetLabelStyle(box, LABEL_NONE);
    }
}

// Gives the area the default layout for its present record kind; it never changes that kind.
// Callers must convert the tile first if the scale needs the other one.
void Qst_TileResetEntry(TILE_REF* ref, const SCALE_RCD* scale, const DOCUMENT* doc) {
    const uint16_t src = kSrcTileReset;
    if (!QTile_Enter(src, ref)) return;
    if (!IsQstTile(ref)) return QErr_Report(src, 0xD005);
    const RCDS r = TileRcds(ref);
    ANS_AREA* a = r.ans;
    // The line count is cleared for all cases, so only the branches for written answers below
    // leave one behind.
    a->flags &= ~kLinesBits;
    const int medium = Qst_DocMedium(doc);
    if (!scale) {
        SetLayout(a, medium != DOC_MEDIUM_PAPER ? ENTRY_WRITE_IN : ENTRY_LINE_TO_MARGIN);
        SetLines(a, 1);
        if (r.tail) r.tail->entryWidth = TILE_AUTO;
        if (r.box) r.box->entryWidth = TILE_AUTO;
    } else if (r.tail) {
        // The tests are in order of priority: web first, even for a scale with a pattern, then the
        // pattern, then screen. On paper a written scale without a pattern gets a line to the
        // margin, with 3 lines for the long sub-kind and 1 for others; what remains gets a short
        // line.
        int layout = ENTRY_SHORT_LINE;
        if (medium == DOC_MEDIUM_WEB) {
            layout = ENTRY_WRITE_IN;
        } else if (HasPattern(scale)) {
            layout = ENTRY_PATTERN_BOX;
        } else if (medium == DOC_MEDIUM_SCREEN) {
            layout = ENTRY_WRITE_IN;
        } else if (Scale_Kind(scale) == SC_WRITTEN) {
            layout = ENTRY_LINE_TO_MARGIN;
            SetLines(a, (scale->flags & kWrittenSubKind) == kLongUnique ? 3 : 1);
        }
        SetLayout(a, layout);
        r.tail->entryWidth = TILE_AUTO;
    } else if (r.box) {
        ResetBox(src, a, r.box, scale, doc);
    } else {
        SetLayout(a, ENTRY_NONE);
    }
    QErr_Exit(src);
}

// Both the flag and the matching record are needed. If they do not agree, the column ends with no
// entry layout instead of an error. Unlike the question tile's reset, a word entry does not depend
// on the medium here.
void Grid_ColResetEntry(TILE_REF* ref, const SCALE_RCD* scale, ANS_AREA* area, QST_TAIL* word,
                        BOX_LAYOUT* box, const DOCUMENT* doc) {
    const uint16_t src = kSrcColReset;
    if (!QTile_Enter(src, ref)) return;
    if (!area) return QErr_Report(src, 0xD005);
    area->flags &= ~kLinesBits;
    if ((area->flags & ANS_F_ENTRY_WIDTH) && word) {
        SetLayout(area, HasPattern(scale) ? ENTRY_PATTERN_BOX : ENTRY_WRITE_IN);
        word->entryWidth = TILE_AUTO;
    } else if ((area->flags & ANS_F_BOX_LAYOUT) && box) {
        ResetBox(src, area, box, scale, doc);
    } else {
        SetLayout(area, ENTRY_NONE);
    }
    QErr_Exit(src);
}

namespace {

// The column fit on records r (of the reference's grid tile or of a work
// column); switched tells whether the area changed records.
void FitColumn(uint16_t src, TILE_REF* ref, RCDS& r, const SCALE_RCD* scale, const DOCUMENT* doc,
               bool reset, bool* switched) {
    *switched = false;
    const int kind = Scale_Kind(scale);
    // A column without a scale is treated as a written one and needs the entry-width word.
    if (!scale || IsEntryScale(kind)) {
        if (!r.tail) {
            if (!SwitchColumn(src, &r, false)) return;
            *switched = true;
        }
    } else if (IsBoxScale(kind)) {
        const int layout = Layout(r.ans);
        // A column with neither record in force gets the box layout, whether or not a reset was
        // asked for.
        bool toBox = !r.tail && !r.box;
        bool toWord = false;
        if (reset) {
            toBox = toBox || r.tail;
        } else if (!Allowed(ref, r, scale, doc)) {
            // The present layout decides which way to go. A word column whose layout does not suit
            // the scale becomes a box column. A box column becomes a word column only if its
            // layout would be allowed there: by the sets, layout 3 in a web grid with a
            // single-answer checkbox scale fails as box but passes as word.
            toBox = toBox || r.tail;
            toWord = r.box && AllowedAs(ref, layout, scale, doc, true, false);
        }
        if (toBox || toWord) {
            if (!SwitchColumn(src, &r, toBox)) return;
            *switched = true;
        }
    } else {
        // Other scale kinds leave the column untouched, without an error.
        return;
    }
    // Tested again because the switch may have made the old layout valid; then the user's choice
    // survives and no reset is done.
    if (reset || !scale || !Allowed(ref, r, scale, doc)) {
        TILE_REF at = At(ref, r);
        Grid_ColResetEntry(&at, scale, r.ans, r.tail, r.box, doc);
        if (QErr_Exit(src)) return;
    }
    if (Layout(r.ans) == ENTRY_NO_VISIBLE) SetRight(r.ans, false);
    FinishFit(src, ref, r, scale, doc, true, reset);
}

} // namespace

// Returns 1 if the tile was rebuilt as the other kind, even when a later step fails, and 0
// otherwise, which includes grids. After a 1, pointers taken from the reference earlier no longer
// belong to the tile.
int Qst_TileFitToScale(TILE_REF* ref, const SCALE_RCD* scale, const DOCUMENT* doc) {
    const uint16_t src = kSrcTileFit;
    if (!QTile_Enter(src, ref)) return 0;
    if (!doc) {
        QErr_Report(src, 0xD005);
        return 0;
    }
    // For a grid tile only column entry 0 is fitted; Grid_TileFitColumns handles the whole grid.
    if (ref->grid) {
        RCDS r;
        if (!ColumnRcds(src, ref->grid, 0, &r)) return 0;
        bool switched = false;
        TILE_REF at = *ref;
        FitColumn(src, &at, r, scale, doc, false, &switched);
        // An area that has just changed records starts at the right of the text, overriding what
        // the fit left in that bit.
        if (switched) SetRight(r.ans, true);
        FitStyles(ref, r.ans, scale);
        return 0;
    }
    if (!IsQstTile(ref)) {
        QErr_Report(src, 0xD005);
        return 0;
    }
    if (!ref->ans || !ref->para || !ref->qhead) {
        QErr_Report(src, 0xD011);
        return 0;
    }
    const int kind = Scale_Kind(scale);
    int converted = 0;
    if (!scale || IsEntryScale(kind)) {
        if (!ref->qst) {
            if (!ConvertKind(src, ref, TILE_KIND_QST)) return 0;
            converted = 1;
        }
    } else if (IsBoxScale(kind)) {
        const RCDS r = TileRcds(ref);
        // A tile whose layout already suits the scale keeps its kind, so a rating may stay on a
        // word record. Otherwise a word tile becomes a box tile, while a box tile turns into a
        // word tile only if its layout would be allowed there. If neither applies, the reset
        // further down picks a new layout.
        if (!Allowed(ref, r, scale, doc)) {
            int to = 0;
            if (ref->qst)
                to = TILE_KIND_QST_BOXES;
            else if (AllowedAs(ref, Layout(r.ans), scale, doc, true, false))
                to = TILE_KIND_QST;
            if (to) {
                if (!ConvertKind(src, ref, to)) return 0;
                converted = 1;
            }
        }
    } else {
        QErr_Report(src, 0xD005);
        return 0;
    }
    // Fetched again, because a conversion has replaced the records.
    RCDS r = TileRcds(ref);
    if (!scale || !Allowed(ref, r, scale, doc)) {
        Qst_TileResetEntry(ref, scale, doc);
        if (QErr_Exit(src)) return converted;
    }
    if (Layout(r.ans) == ENTRY_NO_VISIBLE) SetRight(r.ans, false);
    FinishFit(src, ref, r, scale, doc, false, false);
    if (QErr_Exit(src)) return converted;
    FitStyles(ref, r.ans, scale);
    // With the answer beside the text, the paragraph's justification bits and right indent are
    // cleared and the gap and indent made automatic, so that stored values for the old placement
    // do not carry over.
    if (r.ans->flags & ANS_F_RIGHT_OF_TEXT) {
        ref->para->just &= ~3u;
        ref->para->rightIndent = TILE_AUTO;
        r.ans->areaSize = r.ans->indent = TILE_AUTO;
    }
    QErr_Exit(src);
    return converted;
}

// Fits either a work column, whose area, records and scale number come from the column itself, or,
// with a null column, the grid's current one as given by the reference's walk position.
void Grid_ColFitToScale(TILE_REF* ref, GRID_EDIT_COL* column, const SCALE_LIST* scales,
                        const DOCUMENT* doc, int reset) {
    const uint16_t src = kSrcColFit;
    if (!QTile_Enter(src, ref)) return;
    if (!doc || !ref->grid) return QErr_Report(src, 0xD005);
    RCDS r;
    int scaleNum = 0;
    if (column) {
        r.ans = &column->ans;
        r.tailSlot = column->tail;
        r.boxSlot = &column->box;
        r.tail = (r.ans->flags & ANS_F_ENTRY_WIDTH) ? r.tailSlot : nullptr;
        r.box = (r.ans->flags & ANS_F_BOX_LAYOUT) ? r.boxSlot : nullptr;
        scaleNum = column->scale;
    } else {
        if (!ColumnRcds(src, ref->grid, CurColumn(ref), &r)) return;
        scaleNum = Grid_TileColScaleNum(ref);
        if (QErr_Exit(src)) return;
    }
    // Scale numbers start at 1. A smaller number or a missing list gives a null scale, which
    // FitColumn treats as a written answer and resets.
    const SCALE_RCD* scale = scales && scaleNum >= 1
                                 ? Scale_GetRecord(const_cast<SCALE_LIST*>(scales), scaleNum)
                                 : nullptr;
    if (QErr_Exit(src)) return;
    bool switched = false;
    FitColumn(src, ref, r, scale, doc, reset != 0, &switched);
    QErr_Exit(src);
}

void Grid_TileFitColumns(TILE_REF* ref, const DOCUMENT* doc, int reset) {
    const uint16_t src = kSrcFitColumns;
    if (!QTile_Enter(src, ref)) return;
    if (!ref->grid) return QErr_Report(src, 0xD005);
    // A grid without rows or columns has nothing to fit and is not an error.
    if (!ref->grid->rowList || !ref->grid->colList) return;
    const SCALE_LIST* scales = ref->store ? ref->store->scales : nullptr;
    // The walk runs on a copy with a cleared position, so the caller's current cell does not move.
    // The column records are shared, so the changes still reach the tile.
    TILE_REF at = *ref;
    at.walk = TILE_GRID_WALK{};
    // In a transposed grid the column list runs along the rows, so the walk steps through rows to
    // visit each entry.
    const bool t = gridtile::Transposed(ref->grid);
    int more = t ? Grid_TileRestartRows(&at) : Grid_TileRestartCols(&at);
    while (more && !ScErr_Pending()) {
        // Entries of zero or less are passed over here because ColumnRcds would report them and
        // the pending error would end the loop.
        if (gridtile::EntryAt(gridtile::ListOf(ref->grid->colList, ref->grid->colCount),
                              CurColumn(&at)) > 0)
            Grid_ColFitToScale(&at, nullptr, scales, doc, reset);
        more = t ? Grid_TileNextRow(&at, nullptr) : Grid_TileNextCol(&at, nullptr);
    }
    QErr_Exit(src);
}

// ---- Space above ----

int Qst_TileSpaceAboveValue(const TILE_REF* ref, const DOCUMENT* doc) {
    const uint16_t src = kSrcSpaceValue;
    if (!QTile_Enter(src, ref)) return 0;
    TILE_REF r = *ref;
    const int set = Tile_GetDownFromTop(&r);
    if (QErr_Exit(src)) return 0;
    // A value set on the tile wins over the page-top rule, and a negative one counts as 0: 90
    // stays 90, -40 gives 0.
    if (set != TILE_AUTO) return std::max(set, 0);
    // Only the automatic space vanishes at the top of a page; elsewhere it is 240 for grids and
    // web documents and 120 for the rest.
    if (Tile_GetPageTop(&r)) return 0;
    if (ref->grid || Qst_DocMedium(doc) == DOC_MEDIUM_WEB) return 240;
    return 120;
}

// Reads the space as now laid out, not the value wanted. With the answer beside the text the
// higher of the two counts: text top 180 and answer top 120 give 120.
int Qst_TileGetSpaceAbove(const TILE_REF* ref) {
    const uint16_t src = kSrcGetSpace;
    if (!QTile_Enter(src, ref)) return 0;
    if (ref->grid) return gridtile::SpaceAbove(ref->grid);
    if (ref->inl) return ref->inl->head.contents.top;
    if (IsQstTile(ref) && ref->qhead && ref->ans) {
        const int text = ref->qhead->contents.top;
        return (ref->ans->flags & ANS_F_RIGHT_OF_TEXT) ? std::min<int>(text, ref->ans->rect.top)
                                                       : text;
    }
    if (ref->rhead && ref->rhead->layouts) return ref->rhead->layouts->indentTop;
    QErr_Report(src, 0xD011);
    return 0;
}

void Qst_TileApplySpaceAbove(TILE_REF* ref, const DOCUMENT* doc) {
    const uint16_t src = kSrcApplySpace;
    if (!QTile_Enter(src, ref)) return;
    const int s = Qst_TileSpaceAboveValue(ref, doc);
    if (QErr_Exit(src)) return;
    // Only the stored space and the bottom change: going from 120 to 240 lowers the bottom by 120.
    // If the space already fits, nothing is written.
    if (TILE_GRID* g = ref->grid) {
        const int laid = gridtile::SpaceAbove(g);
        if (s != laid) {
            g->reserved128 = uint16_t(int16_t(s));
            g->head.pos.bottom += s - laid;
        }
        return;
    }
    auto move = [](TILE_RECT& r, int dy) {
        r.top += dy;
        r.bottom += dy;
    };
    if (ref->inl) {
        TILE_QHEAD& h = ref->inl->head;
        move(h.contents, s - h.contents.top);
        // Contents are measured from the tile's top, so the tile's bottom is its top plus the
        // contents' bottom.
        h.pos.bottom = h.pos.top + h.contents.bottom;
        return;
    }
    if (!IsQstTile(ref) || !ref->ans) return QErr_Report(src, 0xD011);
    TILE_QHEAD& h = *ref->qhead;
    TILE_RECT& text = h.contents;
    TILE_RECT& ans = ref->ans->rect;
    const int layout = Layout(ref->ans);
    const bool textEmpty = text.right <= text.left || text.bottom <= text.top;
    // With no visible entry and no text the tile shrinks to zero height and the space above is
    // dropped, except on the web.
    if (Qst_DocMedium(doc) != DOC_MEDIUM_WEB && layout == ENTRY_NO_VISIBLE && textEmpty) {
        h.pos.bottom = h.pos.top;
        return;
    }
    const bool hasAns = ans.right > ans.left || ans.bottom > ans.top;
    if (ref->ans->flags & ANS_F_RIGHT_OF_TEXT) {
        // Lists and pulldowns move by the same distance as the text, keeping their offset to it,
        // instead of being lined up at the bottom.
        if (layout == ENTRY_LIST || layout == ENTRY_PULLDOWN) {
            const int dy = s - text.top;
            move(text, dy);
            move(ans, dy);
        } else {
            // The taller part starts at s and the shorter one is moved so that both bottoms meet.
            // With s = 120, text 200 high and an answer 300 high, the answer takes 120 to 420 and
            // the text 220 to 420.
            const int g = text.bottom - text.top, f = ans.bottom - ans.top;
            if (g >= f) {
                move(text, s - text.top);
                move(ans, text.bottom - f - ans.top);
            } else {
                move(ans, s - ans.top);
                move(text, ans.bottom - g - text.top);
            }
        }
    } else {
        // Both parts move by one distance, so the gap between text and answer stays as it was laid
        // out.
        const int dy = s - text.top;
        move(text, dy);
        move(ans, dy);
        if (ref->box) Tile_SetScaleLayoutBit(ref, 0);
    }
    // The lower of the two bottoms sets the height, and an empty answer rectangle is left out.
    // With a tile top of 1000 and a lowest bottom of 420, the tile ends at 1420.
    const int bottom = hasAns ? std::max(ans.bottom, text.bottom) : text.bottom;
    h.pos.bottom = h.pos.top + bottom;
    QErr_Exit(src);
}
