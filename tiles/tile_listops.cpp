// Tile list operations, page queries, the plain selection and the renumbering
// of item references held by tiles.
#include "tiles/tile_listops.h"
#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "tiles/tile_rcd_layouts.h"
#include "project/docaccess.h"
#include "project/doclist.h"
#include "project/pagelist.h"
#include "project/projchange.h"
#include "project/websettings.h"
#include "questionnaire/qst_store.h"
#include "report/figure.h"
#include "tiles/skip.h"
#include "tiles/tile_err.h"
#include "tiles/tile_fig.h"
#include "tiles/tile_refs.h"
#include "tiles/tile_select.h"
#include "util/hook_call.h"
#include "util/renum.h"

#include <cstring>
#include <initializer_list>

namespace {

// These codes are the source argument of the TErr calls and say which routine an error belongs to.
constexpr uint16_t kSrcNewList = 0x3A01;
constexpr uint16_t kSrcFreeList = 0x3A02;
constexpr uint16_t kSrcDelete = 0x3A05;
constexpr uint16_t kSrcInsert = 0x3A06;
constexpr uint16_t kSrcReplaceKeepPage = 0x3A08;
constexpr uint16_t kSrcMarkUpdFrom = 0x3A17;
constexpr uint16_t kSrcReplace = 0x3A91;
constexpr uint16_t kSrcSetAllPagesCode = 0x3B0B;
constexpr uint16_t kSrcFirstOnPage = 0x3A53;
constexpr uint16_t kSrcLastOnPage = 0x3A54;
constexpr uint16_t kSrcGetPageOf = 0x3A56;
constexpr uint16_t kSrcClearSel = 0x3A11;
constexpr uint16_t kSrcSelect = 0x3A12;
// Tile_RenumberSel has no source of its own: a missing tree operation is
// reported under the selection's.
constexpr uint16_t kSrcRenumberSel = kSrcSelect;
constexpr uint16_t kSrcRenumberList = 0x3B27;
constexpr uint16_t kSrcItemChanged = 0x3A10;
constexpr uint16_t kSrcMarkAnchoredTo = 0x3A34;
constexpr uint16_t kSrcRenumberAnchors = 0x3A35;
constexpr uint16_t kSrcReplaceFigTile = 0x3B17;

// Starts with empty hooks. Tile_SetDocHooks replaces the whole set at once.
TILE_DOC_HOOKS gDoc{};

// Selections and the items tiles use show in the object tree's marks.
void MarkTreeStale(uint16_t src) {
    Hook_Call(src, gDoc.markTreeStale);
}

// Document doc's view: tile n of one of its lists is drawn again.
void InvalidateTile(int doc, const TILE_LIST* list, int n) {
    TILE_REF r{};
    // The cast is needed because Tile_GetRef takes a list that is not const. A number that yields
    // no valid reference is passed over without drawing.
    Tile_GetRef(const_cast<TILE_LIST*>(list), &r, n, nullptr);
    if (r.kindWord & TILE_REF_VALID) Tile_InvalidateFrame(&r, nullptr, doc, 0);
}

// Tile numbers start at 1. The size test guards against a count larger than the block: with count
// 5 and room for four slots, number 5 gives null. Loops that run up to count rely on this and skip
// null records.
void* RcdAt(const TILE_LIST* l, int n) {
    if (!l || n < 1 || n > l->count || !l->tiles) return nullptr;
    if (TSho_Size(l->tiles) < int32_t(n * sizeof(TILE_SLOT))) return nullptr;
    return l->tiles[n - 1].rcd;
}

// The order of the tests matters: App_Doc is asked only for a question list and a document number
// of at least 1, so doc 0 simply counts as not paged.
bool Paged(const TILE_LIST* l, int doc) {
    return Tile_ListType(l) == TILE_LIST_QST && doc >= 1 && Doc_IsPagedSurvey(App_Doc(doc));
}

// Only page graphics and kinds 2 to 5 carry a position; the others give null, which callers must
// test. The cast for kinds 2 to 5 needs TILE_QHEAD to stay the first member of those records.
TILE_POS* PosOf(void* rcd) {
    int k = Tile_RcdKind(rcd);
    if (k == 1) return &static_cast<TILE_PAGE_GRAPHIC*>(rcd)->pos;
    if (k >= 2 && k <= 5) return &static_cast<TILE_QHEAD*>(rcd)->pos;
    return nullptr;
}

// Frees a record the list owned: its sub-records, then the block.
void FreeRcd(void* rcd, uint16_t src) {
    if (!rcd) return;
    TILE_REF r;
    // The record is bound to a temporary reference because Tile_FreeSubRcds works on references.
    // If binding fails, nothing is freed here and the error is passed on under src.
    if (Tile_BindNewRef(&r, Tile_RcdKind(rcd), rcd) != 0) {
        TErr_Exit(src);
        return;
    }
    Tile_FreeSubRcds(&r);
    TErr_Exit(src);
}

// Beside its predecessor with a width that is not automatic.
bool FixedBeside(const void* rcd) {
    int k = Tile_RcdKind(rcd);
    if (k >= 2 && k <= 5) {
        auto* h = static_cast<const TILE_QHEAD*>(rcd);
        return (h->flags & 0x80) && h->width != TILE_AUTO;
    }
    if (k >= 6 && k <= 15) {
        auto* h = static_cast<const FIG_TILE*>(rcd);
        return (h->flags & 0x80) && h->width != TILE_AUTO;
    }
    return false;
}

// Returns a two-bit mask whose values 1 and 2 match the modes of Tile_Select. Flags of 0x10 give
// 2, so mode 2 is allowed and mode 1 refused. The cell tile keeps the same mask two bits lower,
// and page graphics have no grips.
int GripBits(const void* rcd) {
    int k = Tile_RcdKind(rcd);
    if (k >= 2 && k <= 5) return (static_cast<const TILE_QHEAD*>(rcd)->flags >> 3) & 3;
    if (k >= 6 && k <= 15) return int(static_cast<const FIG_TILE*>(rcd)->flags >> 3) & 3;
    if (k == 16) return (static_cast<const TILE_SMALL*>(rcd)->flags >> 1) & 3;
    return 0;
}

// By the convention of the callers here, a = 0 with b = pos stands for an insertion at pos, and b
// = 0 for the removal of a. A value that comes back as 0 has lost its item. The ch pointer is
// handed on, so one flag can gather changes over many calls.
void Ren(int16_t& v, int a, int b, int* ch) {
    short s = v;
    RenumberAnItem(&s, a, b, ch);
    v = s;
}

// The selection array holds at least 2 x count + 2 bytes; it grows to
// 2 x count + 40.
bool GrowSel(TILE_LIST* l, int count) {
    // For 3 numbers 8 bytes are enough; a smaller block is resized to 46 bytes, so that the next
    // few additions need no resize.
    if (TSho_Size(l->sel) >= 2 * count + 2) return true;
    void* v = l->sel;
    TUtil()->ShoReSize(&v, 2 * count + 40);
    // The pointer is stored back before the error test, so the list holds whatever block the
    // resize left. Callers must not write to the array when the result is false.
    l->sel = static_cast<int16_t*>(v);
    return !TErr_Pending();
}

// The mode occupies bits 4-5 of the list flags, so mode 2 is stored as 0x20. The list type in bits
// 1-3 is not disturbed.
void SetSelMode(TILE_LIST* l, int mode) {
    l->flags = uint16_t((l->flags & ~0x30u) | ((mode & 3u) << 4));
}

int SelMode(const TILE_LIST* l) {
    return (l->flags >> 4) & 3;
}

// Renumbers the selected numbers; those that become 0 leave the selection.
void RenumberSelNumbers(TILE_LIST* l, int a, int b) {
    int j = 0;
    for (int i = 0; i < l->selCount; ++i) {
        short s = l->sel[i];
        int ch = 0;
        RenumberAnItem(&s, a, b, &ch);
        // Kept numbers close up in place. The write index j never passes i, so no entry is
        // overwritten before it is read. If the second of three numbers becomes 0, the third moves
        // into its slot and selCount ends at 2.
        if (s > 0) l->sel[j++] = s;
    }
    l->selCount = int16_t(j);
    l->blockLeader = -1;
}

// The anchor of page graphic n of a page-graphics list, or null.
TILE_ANCHOR* AnchorAt(const TILE_LIST* l, int n) {
    void* r = RcdAt(l, n);
    return Tile_RcdKind(r) == TILE_KIND_PAGE_GRAPHIC ? static_cast<TILE_PAGE_GRAPHIC*>(r)->anchor
                                                     : nullptr;
}

// A slot count alone is not enough: the record array must exist as well before the skips are
// renumbered.
bool HasSkips(const TILE_LIST* l) {
    return l->skipSlots > 0 && l->skips;
}

// Class 4 on the skip records: each record in use that is not a goto and has
// a source and a question follows the question; one whose question went is
// released and raises the question problem.
void RenumberSkipQsts(TILE_LIST* l, int a, int b, int* ch) {
    int cur = 0;
    SKIP_RCD* r = nullptr;
    while (Skip_Next(l, &cur, &r)) {
        // Records whose question is already 0 are left out here, so the test below sees only
        // questions lost in this call.
        if (Skip_Type(r) == SKIP_TYPE_GOTO || r->source == 0 || r->question == 0) continue;
        Ren(r->question, a, b, ch);
        if (r->question == 0) {
            Skip_FreeBlocks(r);
            r->flags &= ~SKIP_IN_USE;
            l->flags |= SKIP_LF_QUESTION;
        }
    }
}

// ---- Kind rules of the renumbering ----

void RenRHead(FIG_TILE* h, int cls, int a, int b, int* ch) {
    if (cls == TILE_CLASS_TEXT_STYLE) {
        Ren(h->captionStyle, a, b, ch);
        Ren(h->textStyle, a, b, ch);
        Ren(h->noteStyle, a, b, ch);
        Ren(h->titleStyle, a, b, ch);
    } else if (cls == TILE_CLASS_COLOUR_SET) {
        // The colour set is a 7-bit number in bits 24-30. It is unpacked for the renumbering and
        // packed back with the other flag bits kept; set 5 is stored as 0x05000000.
        int16_t set = int16_t((h->flags >> 24) & 0x7F);
        Ren(set, a, b, ch);
        h->flags = (h->flags & ~(0x7Fu << 24)) | ((uint32_t(set) & 0x7F) << 24);
    }
}

// Applies the kind's rule; returns true when the tile lost the item its
// removal depends on (question of a question tile, figure of a figure tile).
bool KindRule(void* rcd, int cls, int a, int b, int* ch, bool* unknown) {
    int k = Tile_RcdKind(rcd);
    switch (k) {
    case 1:
        if (cls == TILE_CLASS_TEXT_STYLE)
            Ren(static_cast<TILE_PAGE_GRAPHIC*>(rcd)->graphic.textStyle, a, b, ch);
        return false;
    case 2: {
        auto* g = static_cast<TILE_GRID*>(rcd);
        if (cls != TILE_CLASS_TEXT_STYLE) return false;
        for (int16_t* s : {&g->labelStyle, &g->headStyle, &g->scaleStyle, &g->colHeadStyle,
                           &g->value240, &g->value264, &g->value314})
            Ren(*s, a, b, ch);
        int cols = g->colCount;
        // The column entries are touched only if the block holds all of colCount. With a shorter
        // block they are all skipped rather than read past its end.
        if (cols > 0 && TSho_Size(g->colAnsAreas) >= int32_t(cols * sizeof(ANS_AREA)))
            for (int i = 0; i < cols; ++i)
                Ren(g->colAnsAreas[i].labelStyle, a, b, ch);
        return false;
    }
    case 3:
        if (cls == TILE_CLASS_TEXT_STYLE)
            Ren(static_cast<TILE_INLINE*>(rcd)->graphic.textStyle, a, b, ch);
        return false;
    case 4:
    case 5: {
        // Kinds 4 and 5 follow the same rule but lay out their fields differently, so the pointers
        // pick the matching fields once and the code below serves both.
        int16_t* q = k == 4 ? &static_cast<TILE_QST*>(rcd)->qstNum
                            : &static_cast<TILE_QST_BOXES*>(rcd)->qstNum;
        QTEXT_PARA* p =
            k == 4 ? &static_cast<TILE_QST*>(rcd)->para : &static_cast<TILE_QST_BOXES*>(rcd)->para;
        ANS_AREA* s =
            k == 4 ? &static_cast<TILE_QST*>(rcd)->ans : &static_cast<TILE_QST_BOXES*>(rcd)->ans;
        if (cls == TILE_CLASS_QST) {
            Ren(*q, a, b, ch);
            // The result tells Tile_RenumberList that the tile has no question left; that routine
            // then frees the record. Nothing may be freed here, because the caller still holds the
            // pointer.
            return *q == 0;
        }
        if (cls == TILE_CLASS_TEXT_STYLE) {
            Ren(p->textStyle, a, b, ch);
            Ren(s->labelStyle, a, b, ch);
        }
        return false;
    }
    // A report graphic shares the figure header, so its caption styles and colour set are
    // renumbered, but it returns false for the figure class and is never removed with a figure.
    case 15: {
        auto* t = static_cast<TILE_RPT_GRAPHIC*>(rcd);
        if (cls == TILE_CLASS_TEXT_STYLE) Ren(t->graphic.textStyle, a, b, ch);
        RenRHead(&t->head, cls, a, b, ch);
        return false;
    }
    case 16:
        return false;
    default:
        // Kinds 6 to 14 leave the switch for the shared figure code below. Any other value sets
        // unknown, which the caller reports once its pass is over.
        if (k < 6 || k > 14) {
            *unknown = true;
            return false;
        }
        break;
    }
    auto* h = static_cast<FIG_TILE*>(rcd);
    if (cls == TILE_CLASS_FIGURE) {
        Ren(h->figNum, a, b, ch);
        return h->figNum == 0;
    }
    RenRHead(h, cls, a, b, ch);
    if (k == 12) {
        auto* d = static_cast<TILE_FIG_DATATBL*>(rcd);
        if (cls == TILE_CLASS_QST) {
            for (int16_t& q : d->dtValue)
                if (q > 0) Ren(q, a, b, ch);
        } else if (cls == TILE_CLASS_FORM_SELECT) {
            int16_t fs;
            // The form select number lies in the first two bytes of reserved84. Copying it out and
            // back with memcpy avoids reading that storage through a pointer of another type.
            std::memcpy(&fs, d->reserved84, 2);
            Ren(fs, a, b, ch);
            std::memcpy(d->reserved84, &fs, 2);
        }
    }
    return false;
}

} // namespace

// The hooks are copied, so the caller's structure need not outlive the call. Null resets them to
// empty.
void Tile_SetDocHooks(const TILE_DOC_HOOKS* hooks) {
    gDoc = hooks ? *hooks : TILE_DOC_HOOKS{};
}

const TILE_DOC_HOOKS& Tile_DocHooks() {
    return gDoc;
}

// A null list gives 0, which is no valid type. Several routines rely on this and catch a null list
// with their type test alone. Flags of 0x06 give type 3.
int Tile_ListType(const TILE_LIST* list) {
    return list ? (list->flags >> 1) & 7 : 0;
}

bool Tile_IsPagedList(const TILE_LIST* list, int doc) {
    return Paged(list, doc);
}

void Tile_NotifyDocChanged(int doc) {
    Proj_NotifyItemChanged(KIND_TILE, doc);
}

// Returns the entry of page 1, and callers index from it, so page p is element p - 1. The page
// count is written even when there is no list, as 0.
PAGE_ENTRY* Tile_DocPageList(int doc, int* pageCount) {
    PAGE_LIST* l = Doc_GetPageList(App_Doc(doc));
    if (pageCount) *pageCount = l ? l->pages : 0;
    return l && l->pages > 0 ? PageList_GetPage(l, 1) : nullptr;
}

void Tile_NoteListChanged(const TILE_LIST* list) {
    Proj_SetChanged(Tile_ListType(list) == TILE_LIST_QST ? PROJ_CHG_CONTENT : PROJ_CHG_OTHER);
}

int Tile_RcdUpdFlags(const void* rcd) {
    int k = Tile_RcdKind(rcd);
    if (k == 1) return static_cast<const TILE_PAGE_GRAPHIC*>(rcd)->flags & 7;
    if (k >= 2 && k <= 5) return static_cast<const TILE_QHEAD*>(rcd)->flags & 7;
    if (k >= 6 && k <= 15) return int(static_cast<const FIG_TILE*>(rcd)->flags & 7);
    if (k == 16) return static_cast<const TILE_SMALL*>(rcd)->flags & 1;
    return 0;
}

// With add set, the marks are merged; otherwise they replace the old ones. From flags 0x85 and
// mark 2, adding gives 0x87 and replacing gives 0x82. Bits above the low three are kept either
// way. A cell tile has a single mark bit, which follows whether flags is nonzero, whatever add
// says.
void Tile_RcdSetUpdFlags(void* rcd, int flags, int add) {
    int k = Tile_RcdKind(rcd);
    uint16_t f = uint16_t(flags & 7);
    auto set16 = [&](uint16_t& w) { w = uint16_t(add ? (w | f) : ((w & ~7u) | f)); };
    if (k == 1) {
        set16(static_cast<TILE_PAGE_GRAPHIC*>(rcd)->flags);
    } else if (k >= 2 && k <= 5) {
        set16(static_cast<TILE_QHEAD*>(rcd)->flags);
    } else if (k >= 6 && k <= 15) {
        auto* h = static_cast<FIG_TILE*>(rcd);
        h->flags = add ? (h->flags | f) : ((h->flags & ~7u) | f);
    } else if (k == 16) {
        auto* s = static_cast<TILE_SMALL*>(rcd);
        s->flags = uint16_t((s->flags & ~1u) | (flags ? 1u : 0u));
    }
}

// Replaces the marks of all tiles rather than adding to them, so a value of 0 clears the list.
void TileList_SetUpdFlags(TILE_LIST* list, int value) {
    if (!list || !list->tiles) return;
    for (int n = list->count; n >= 1; --n)
        Tile_RcdSetUpdFlags(list->tiles[n - 1].rcd, value, 0);
}

int Tile_NewList(TILE_LIST** var, int type) {
    if (TErr_Enter(kSrcNewList)) return TErr_PendingCode();
    if (!var) {
        TErr_Report(kSrcNewList, 0xD002);
        return 0xD002;
    }
    // The variable must be null on entry. Overwriting a list that is still held would lose its
    // blocks.
    if (*var) {
        TErr_Report(kSrcNewList, 0xD005);
        return 0xD005;
    }
    auto* l = TSho_Alloc<TILE_LIST>(int32_t(sizeof(TILE_LIST)));
    if (TErr_Exit(kSrcNewList) || !l) return TErr_PendingCode();
    l->util.m_pUtil = TUtil();
    // The type goes into bits 1-3, where Tile_ListType reads it; type 3 is stored as 6. The
    // caller's variable is written only after this, so it never sees a half-made list.
    l->flags = uint16_t((type & 7) << 1);
    *var = l;
    return 0;
}

void Tile_FreeList(TILE_LIST** var) {
    if (TErr_Enter(kSrcFreeList)) return;
    if (!var || !*var) return;
    TILE_LIST* l = *var;
    for (int n = 1; n <= l->count; ++n) {
        void* r = RcdAt(l, n);
        if (!r) continue;
        // The slot is cleared before the record is freed, so a failure in between leaves no
        // pointer to a record that may be partly gone.
        l->tiles[n - 1].rcd = nullptr;
        FreeRcd(r, kSrcFreeList);
        if (TErr_Pending()) break;
    }
    // Each step from here on runs only while no error is pending. After a failure the remaining
    // blocks stay attached to the list, and the caller's variable still holds it.
    if (!TErr_Pending()) l->sel = TSho_Free(l->sel);
    if (!TErr_Pending()) l->tiles = TSho_Free(l->tiles);
    // The blocks owned by the skip records must go before the array that points to them. The size
    // test keeps the loop inside the array.
    if (l->skips && TSho_Size(l->skips) >= int32_t(l->skipSlots * sizeof(SKIP_RCD)))
        for (int i = 0; i < l->skipSlots && !TErr_Pending(); ++i)
            Skip_FreeBlocks(&static_cast<SKIP_RCD*>(l->skips)[i]);
    if (!TErr_Pending()) l->skips = TSho_Free(l->skips);
    if (!TErr_Pending()) {
        *var = TSho_Free(l);
    }
    if (TErr_Pending()) TErr_Report(kSrcFreeList, 0x5004);
}

// Marks tile n with value and lets the tiles after it follow with weaker marks. A number of 0 or
// less marks the whole list with value. Marks are added, so earlier ones survive.
void Tile_MarkUpdFrom(TILE_LIST* list, int n, int value, int doc) {
    if (TErr_Enter(kSrcMarkUpdFrom)) return;
    if (!list) {
        TErr_Report(kSrcMarkUpdFrom, 0xD003);
        return;
    }
    if (value == 0 || list->count <= 0 || n > list->count) return;
    int type = Tile_ListType(list);
    if (n <= 0) {
        for (int i = 1; i <= list->count; ++i)
            if (void* r = RcdAt(list, i)) Tile_RcdSetUpdFlags(r, value, 1);
        return;
    }
    // In a cell list the tile and all those after it get mark 1, whatever value was passed.
    if (type == TILE_LIST_CELLS) {
        for (int i = n; i <= list->count; ++i)
            if (void* r = RcdAt(list, i)) Tile_RcdSetUpdFlags(r, 1, 1);
        return;
    }
    if (void* r = RcdAt(list, n)) Tile_RcdSetUpdFlags(r, value, 1);
    // Page graphics do not flow after one another, so a change to one leaves the rest of the list
    // unmarked.
    if (type == TILE_LIST_PAGE_GRAPHICS) return;
    bool body = type == TILE_LIST_QST || type == TILE_LIST_RPT;
    // In question and report lists, a following tile that stands beside its predecessor with a
    // fixed width gets mark 2 instead of 1. With n = 3, value 4 and such a tile at 4, tiles 3, 4
    // and 5 get 4, 2 and 1.
    for (int i = n + 1; i <= list->count; ++i)
        if (void* r = RcdAt(list, i)) Tile_RcdSetUpdFlags(r, body && FixedBeside(r) ? 2 : 1, 1);
    TILE_LIST* pg = body ? Qst_DocPageGraphics(doc) : nullptr;
    if (!pg || pg == list) return;
    // The page graphics anchored to marked tiles follow them.
    for (int g = 1; g <= pg->count; ++g) {
        TILE_ANCHOR* a = AnchorAt(pg, g);
        if (!a) continue;
        TILE_ANCHOR_AT at;
        Tile_GetAnchorAt(a, &at);
        // The graphic takes over all marks its tile has at this moment, so the tiles must be
        // marked before this loop. Marks left on tiles ahead of n are passed on as well.
        int upd = Tile_RcdUpdFlags(RcdAt(list, at.tile));
        if (upd) Tile_RcdSetUpdFlags(RcdAt(pg, g), upd, 1);
    }
}

// Puts the record owned by ref into the list and returns its tile number, or 0 when the call is
// refused. On success the list owns the record and ref comes back empty.
int Tile_Insert(TILE_LIST* list, TILE_REF* ref, int pos, int page, TILE_LIST* pageGraphics, int doc,
                int quiet, int keepPageList) {
    const uint16_t src = kSrcInsert;
    if (TErr_Enter(src)) return 0;
    if (!list) {
        TErr_Report(src, 0xD003);
        return 0;
    }
    int type = Tile_ListType(list);
    bool paged = Paged(list, doc);
    if (paged && page < 0) {
        TErr_Report(src, 0xD005);
        return 0;
    }
    // A reference must own the very record it points to, otherwise the list would take over a
    // record that belongs elsewhere. Only a cell list may come without a reference.
    if (type < 1 || type > 4 || (!ref && type != TILE_LIST_CELLS) ||
        (ref && (!ref->owned || Tile_RefRcd(ref) != ref->owned))) {
        TErr_Report(src, 0xD011);
        return 0;
    }
    int count = list->count;
    // A position out of range means the end of the list, or for a paged list the end of the given
    // page. With tiles on pages 1, 1, 2, 3 and page 2 asked for, the first tile of a later page is
    // number 4, so the new tile goes there.
    if (pos < 1 || pos > count + 1) {
        pos = count + 1;
        if (paged && page != 0)
            for (int i = 1; i <= count; ++i) {
                TILE_POS* p = PosOf(RcdAt(list, i));
                if (p && p->page > page) {
                    pos = i;
                    break;
                }
            }
        if (type != TILE_LIST_PAGE_GRAPHICS) Tile_ClearSel(list, doc);
    }
    if (paged && page == 0) {
        // Page 0 means the page of the tile now at pos, or of the last tile when appending. An
        // empty list starts on page 1.
        TILE_POS* p = PosOf(RcdAt(list, pos <= count ? pos : count));
        page = count == 0 ? 1 : (p ? p->page : 1);
    }
    if (paged && !keepPageList) {
        int pages = 0;
        PAGE_ENTRY* pl = Tile_DocPageList(doc, &pages);
        if (pl) {
            if (page < 1 || page > pages) {
                TErr_Report(src, 0xD011);
                return 0;
            }
            // The page gains a tile and every later page starts one tile further on. For page 2 of
            // 4, element 1 gets the higher count and elements 2 and 3 the higher first tile. A
            // caller that keeps the page list itself passes keepPageList.
            pl[page - 1].tileCount++;
            for (int p = page; p < pages; ++p)
                pl[p].firstTile++;
        } else if (count == 0) {
            // The first tile of a paged survey without a page list: the next
            // layout pass builds the list.
            if (WEB_SETTINGS* w = Doc_WebSettings(App_Doc(doc))) w->flagsD |= WEB_D_CONVERTED;
        }
    }
    void* rcd = nullptr;
    TILE_REF made;
    if (!ref) {
        // A cell list called without a reference gets a fresh cell tile made here.
        Tile_NewRef(&made, TILE_KIND_SMALL, 1, nullptr, nullptr);
        if (TErr_Exit(src)) return 0;
        ref = &made;
    }
    rcd = ref->owned;
    void* holder = list->tiles;
    TILE_SLOT slot{rcd};
    TUtil()->ArrayInsert(&holder, &slot, pos, int(sizeof(TILE_SLOT)), &list->count);
    // The array pointer travels through a local variable and is stored back before the error test,
    // so the list keeps the block that ArrayInsert left.
    list->tiles = static_cast<TILE_SLOT*>(holder);
    if (TErr_Exit(src)) return 0;
    *ref = TILE_REF{};
    // The reference must give up the record now that the list owns it, or it would have two
    // owners. Only the utility holder is set again.
    ref->util.m_pUtil = TUtil();
    // Cell lists end here: they have no pages, anchors or change notices to keep up.
    if (type == TILE_LIST_CELLS) {
        Tile_MarkUpdFrom(list, pos, 1, doc);
        Tile_RenumberSel(list, 0, pos, 0);
        return pos;
    }
    if (paged)
        if (TILE_POS* p = PosOf(rcd)) p->page = page;
    // With quiet set, the change notice, the update marks and the renumbering of skips, anchors
    // and selection are all left to the caller.
    if (!quiet) {
        Tile_NoteListChanged(list);
        Tile_MarkUpdFrom(list, pos, 4, doc);
        if (HasSkips(list) && !paged) Skip_RenumberInserted(list, pos, 0);
        if (pageGraphics && pageGraphics != list && type != TILE_LIST_PAGE_GRAPHICS)
            Tile_RenumberAnchors(pageGraphics, 0, pos);
        Tile_RenumberSel(list, 0, pos, page);
        Tile_NotifyDocChanged(doc);
    }
    TErr_Exit(src);
    return pos;
}

// Returns 0 for a null record and for kinds that have no figure header, so callers need only test
// for a positive number.
int Tile_OwnedFigure(const void* rcd) {
    const int kind = rcd ? Tile_RcdKind(rcd) : 0;
    return kind >= 6 && kind <= 15 ? static_cast<const FIG_TILE*>(rcd)->figNum : 0;
}

int Tile_Delete(TILE_LIST* list, int n, TILE_LIST* pageGraphics, int doc, int keepPageList) {
    const uint16_t src = kSrcDelete;
    if (TErr_Enter(src)) return TErr_PendingCode();
    if (!list) {
        TErr_Report(src, 0xD003);
        return 0xD003;
    }
    int type = Tile_ListType(list);
    if (n < 1 || n > list->count || type == 5 || (type == TILE_LIST_RPT && doc < 1)) {
        TErr_Report(src, 0xD005);
        return 0xD005;
    }
    if (type != TILE_LIST_CELLS && Paged(list, doc) && !keepPageList) {
        int pages = 0;
        PAGE_ENTRY* pl = Tile_DocPageList(doc, &pages);
        int holder = 0;
        // Finds the page whose range holds tile n. A page with first tile 4 and three tiles covers
        // 4 to 6. The search uses the numbering from before the deletion, so it has to precede
        // ArrayDelete.
        for (int p = 1; pl && p <= pages && !holder; ++p)
            if (n >= pl[p - 1].firstTile && n < pl[p - 1].firstTile + pl[p - 1].tileCount)
                holder = p;
        if (!holder) {
            TErr_Report(src, 0xD011);
            return 0xD011;
        }
        // The reverse of the step in Tile_Insert: the page loses a tile and the later pages start
        // one tile earlier.
        pl[holder - 1].tileCount--;
        for (int p = holder; p < pages; ++p)
            pl[p].firstTile--;
    }
    TILE_SLOT slot{};
    void* h = list->tiles;
    // The removed element is handed back in slot, because its record is still needed for the
    // figure number and for freeing.
    TUtil()->ArrayDelete(&h, &slot, n, int(sizeof(TILE_SLOT)), &list->count);
    list->tiles = static_cast<TILE_SLOT*>(h);
    if (TErr_Exit(src)) return TErr_PendingCode();
    if (type != TILE_LIST_CELLS) Tile_NoteListChanged(list);
    if (type != TILE_LIST_CELLS)
        if (const int fig = Tile_OwnedFigure(slot.rcd); fig > 0) Fig_Delete(Fig_ProjectList(), fig);
    FreeRcd(slot.rcd, src);
    if (TErr_Pending()) return TErr_PendingCode();
    if (type != TILE_LIST_CELLS) {
        if (pageGraphics && pageGraphics != list && type != TILE_LIST_PAGE_GRAPHICS)
            Tile_RenumberAnchors(pageGraphics, n, 0);
        // After deleting the last tile, n lies past the end, so marking starts at the new last
        // one: deleting tile 5 of 5 gives 4. For an emptied list from is 0, and Tile_MarkUpdFrom
        // returns at once.
        int from = n < list->count ? n : list->count;
        Tile_MarkUpdFrom(list, from, 1, doc);
        if (HasSkips(list) && !Paged(list, doc)) Skip_RenumberDeleted(list, n, 0);
    } else {
        Tile_MarkUpdFrom(list, n, 1, doc);
    }
    Tile_RenumberSel(list, n, 0, 0);
    if (type != TILE_LIST_CELLS) Tile_NotifyDocChanged(doc);
    return TErr_Exit(src) ? TErr_PendingCode() : 0;
}

// Swaps the record at n for the one ref owns, which then belongs to the list. It sets no update
// marks and sends no notices; Tile_ReplaceKeepPage and its callers add those.
void Tile_Replace(TILE_LIST* list, TILE_REF* ref, int n) {
    const uint16_t src = kSrcReplace;
    if (TErr_Enter(src)) return;
    if (!list) {
        TErr_Report(src, 0xD003);
        return;
    }
    if (!ref || !ref->owned || n < 1 || n > list->count || !RcdAt(list, n)) {
        TErr_Report(src, 0xD005);
        return;
    }
    void* old = list->tiles[n - 1].rcd;
    FreeRcd(old, src);
    if (TErr_Pending()) return;
    list->tiles[n - 1].rcd = ref->owned;
    *ref = TILE_REF{};
    ref->util.m_pUtil = TUtil();
}

void Tile_ReplaceKeepPage(TILE_LIST* list, TILE_REF* ref, int n, int doc) {
    const uint16_t src = kSrcReplaceKeepPage;
    if (TErr_Enter(src)) return;
    int32_t page = 0;
    bool paged = Paged(list, doc);
    if (paged)
        if (TILE_POS* p = PosOf(RcdAt(list, n))) page = p->page;
    Tile_Replace(list, ref, n);
    if (TErr_Exit(src)) return;
    if (paged)
        if (TILE_POS* p = PosOf(RcdAt(list, n))) p->page = page;
    Tile_MarkUpdFrom(list, n, 4, doc);
    TErr_Exit(src);
}

void Tile_SetAllPagesCode(TILE_LIST* list, int flag) {
    if (TErr_Enter(kSrcSetAllPagesCode)) return;
    if (Tile_ListType(list) != TILE_LIST_PAGE_GRAPHICS) {
        TErr_Report(kSrcSetAllPagesCode, 0xD011);
        return;
    }
    for (int i = 1; i <= list->count; ++i)
        if (TILE_POS* p = PosOf(RcdAt(list, i))) {
            // Only the codes 0 and -1 are exchanged. A graphic with any other page value keeps it,
            // whichever way the flag goes.
            if (flag && p->page == 0)
                p->page = -1;
            else if (!flag && p->page == -1)
                p->page = 0;
        }
}

int Tile_CountFigures(const TILE_LIST* list) {
    if (Tile_ListType(list) != TILE_LIST_RPT) return 0;
    int n = 0;
    for (int i = 1; i <= list->count; ++i) {
        int k = Tile_RcdKind(RcdAt(list, i));
        // Slots without a record have kind 0 and do not count, nor do report graphics, which show
        // no figure.
        if (k && k != TILE_KIND_RPT_GRAPHIC) ++n;
    }
    return n;
}

// ---- Pages ----

int Tile_GetPageOf(const TILE_LIST* list, int n) {
    if (TErr_Enter(kSrcGetPageOf)) return 0;
    // A null list, a list of another type and a bad tile number all end as a null position and
    // give the same error.
    TILE_POS* p = Tile_ListType(list) == TILE_LIST_QST ? PosOf(RcdAt(list, n)) : nullptr;
    if (!p) {
        TErr_Report(kSrcGetPageOf, 0xD011);
        return 0;
    }
    return p->page;
}

namespace {
int RunEnd(const TILE_LIST* list, int n, int step, uint16_t src) {
    if (TErr_Enter(src)) return 0;
    TILE_POS* p = Tile_ListType(list) == TILE_LIST_QST ? PosOf(RcdAt(list, n)) : nullptr;
    if (!p) {
        TErr_Report(src, 0xD011);
        return 0;
    }
    int32_t code = p->page;
    // Walks from n in the direction of step while the neighbour has the same page. For pages 1, 1,
    // 2, 2, 2, 3 and n = 4, a step of -1 ends at 3 and a step of 1 ends at 5. The bounds are
    // tested before the neighbour is read.
    while (n + step >= 1 && n + step <= list->count) {
        TILE_POS* q = PosOf(RcdAt(list, n + step));
        if (!q) {
            TErr_Report(src, 0xD011);
            // A neighbour without a position is an error, but the last tile reached is still
            // returned.
            return n;
        }
        if (q->page != code) break;
        n += step;
    }
    return n;
}
} // namespace

int Tile_FirstOnPage(const TILE_LIST* list, int n) {
    return RunEnd(list, n, -1, kSrcFirstOnPage);
}

int Tile_LastOnPage(const TILE_LIST* list, int n) {
    return RunEnd(list, n, 1, kSrcLastOnPage);
}

// ---- Plain selection ----

int Tile_ClearSel(TILE_LIST* list, int doc) {
    if (TErr_Enter(kSrcClearSel)) return 0;
    if (!list) {
        TErr_Report(kSrcClearSel, 0xD003);
        return 0;
    }
    int inval = 0;
    // The frames are invalidated while the selected numbers are still there to read. A document
    // number below 1 clears the selection without any drawing and gives 0 as the result.
    for (int i = 0; i < list->selCount; ++i)
        if (doc >= 1) {
            InvalidateTile(doc, list, list->sel[i]);
            inval = 1;
        }
    // A long selection gives most of its memory back. GrowSel enlarges the block again when it is
    // needed.
    if (list->selCount > 25) {
        void* v = list->sel;
        TUtil()->ShoReSize(&v, 25);
        list->sel = static_cast<int16_t*>(v);
    }
    SetSelMode(list, 0);
    list->selPage = 0;
    list->blockLeader = 0;
    list->selCount = 0;
    MarkTreeStale(kSrcClearSel);
    TErr_Exit(kSrcClearSel);
    return inval;
}

// Mode 0 adds tile n to a plain selection of any size; modes 1 and 2 select one tile by a grip.
// The result is 1 when something was invalidated, so 0 can mean a refusal as well as a call with
// no drawing.
int Tile_Select(TILE_LIST* list, int n, int mode, int doc) {
    if (TErr_Enter(kSrcSelect)) return 0;
    if (!list) {
        TErr_Report(kSrcSelect, 0xD003);
        return 0;
    }
    if (n == 0 || list->count == 0) {
        list->blockLeader = -1;
        return 0;
    }
    if (n < 1 || n > list->count || mode < 0 || mode > 2 || (mode && Tile_ListType(list) == 5)) {
        TErr_Report(kSrcSelect, 0xD005);
        return 0;
    }
    int inval = 0;
    int at = 0;
    if (mode) {
        // A tile can be selected by a grip only if its own grip bits include that mode.
        if (!(GripBits(RcdAt(list, n)) & mode)) return 0;
        if (list->selCount == 1 && list->sel[0] == n && SelMode(list) == mode) return 0;
        if (list->selCount)
            inval = Tile_ClearSel(list, doc);
        else
            list->selPage = 0;
    } else {
        // Plain and grip selections do not mix, so a grip selection is dropped before the plain
        // one begins. While a page is selected, a plain selection is refused.
        if (list->selCount && SelMode(list)) {
            inval = Tile_ClearSel(list, doc);
        } else if (list->selPage) {
            TErr_Report(kSrcSelect, 0xD005);
            return 0;
        }
        // Keeps the numbers ascending and without duplicates. With 2, 5, 9 selected, adding 7
        // stops at index 2, and the move below shifts the 9 to give 2, 5, 7, 9. Adding 5 changes
        // nothing.
        while (at < list->selCount && list->sel[at] <= n) {
            if (list->sel[at] == n) return 0;
            ++at;
        }
        // A single selected tile loses its single-tile marks.
        if (list->selCount == 1 && doc >= 1) {
            InvalidateTile(doc, list, list->sel[0]);
            inval = 1;
        }
    }
    // Room for the new number has to exist before the memmove, which writes one element past the
    // old end.
    if (!GrowSel(list, list->selCount + 1)) {
        TErr_Exit(kSrcSelect);
        return inval;
    }
    SetSelMode(list, mode);
    std::memmove(list->sel + at + 1, list->sel + at, size_t(list->selCount - at) * 2);
    list->sel[at] = int16_t(n);
    list->selCount++;
    // A tile that already carries update marks is not invalidated here.
    if (doc >= 1 && Tile_RcdUpdFlags(RcdAt(list, n)) == 0) {
        InvalidateTile(doc, list, n);
        inval = 1;
    }
    MarkTreeStale(kSrcSelect);
    list->blockLeader = -1;
    return inval;
}

// Answers for the plain selection only: a tile selected by a grip gives 0.
int Tile_IsSelected(const TILE_LIST* list, int n) {
    if (!list || n < 1 || n > list->count || SelMode(list)) return 0;
    for (int i = 0; i < list->selCount; ++i)
        if (list->sel[i] == n) return 1;
    return 0;
}

int Tile_GetNthSel(const TILE_LIST* list, int n, int* mode, int* page) {
    // Both outputs are filled before any test can return, so they are defined even when the result
    // is 0. With a page selected, no tile is returned and page tells which page it is.
    if (mode) *mode = 0;
    if (page) *page = list ? list->selPage : 0;
    if (!list || list->selPage || n < 1 || n > list->selCount) return 0;
    if (mode && n == 1 && Tile_ListType(list) != TILE_LIST_PAGE_GRAPHICS) *mode = SelMode(list);
    return list->sel[n - 1];
}

// Called after a tile came or went, with a = 0 for an insertion and b = 0 for a deletion. It does
// nothing while an error is pending.
void Tile_RenumberSel(TILE_LIST* list, int a, int b, int page) {
    if (!list || TErr_Pending()) return;
    RenumberSelNumbers(list, a, b);
    if (list->selCount == 0 && page > 0 && b > 0) {
        int pages = 0;
        PAGE_ENTRY* pl = Tile_DocPageList(list->owner, &pages);
        if (pl && page <= pages && pl[page - 1].tileCount > 0) {
            int first = pl[page - 1].firstTile;
            int last = first + pl[page - 1].tileCount - 1;
            // With nothing selected after an insertion, the new tile is selected. On a page with
            // first tile 4 and three tiles, b = 6 is the last and is selected by grip 1, while b =
            // 5 gets a plain selection. Document 0 is passed so that nothing is drawn.
            if (b >= last)
                Tile_Select(list, last, 1, 0);
            else if (b >= first)
                Tile_Select(list, b, 0, 0);
        }
    }
    // After a deletion that emptied the selection, the tile that now has the deleted number is
    // selected. If the last tile was deleted, a exceeds count and the selection stays empty.
    if (list->selCount == 0 && a >= 1 && a <= list->count && GrowSel(list, 1)) {
        list->sel[0] = int16_t(a);
        list->selCount = 1;
        list->blockLeader = -1;
    }
    MarkTreeStale(kSrcRenumberSel);
}

// ---- Item references ----

void Tile_RenumberList(TILE_LIST* list, int cls, int from, int to, int doc, int* changed) {
    const uint16_t src = kSrcRenumberList;
    if (TErr_Enter(src)) return;
    if (!list) {
        TErr_Report(src, 0xD003);
        return;
    }
    int type = Tile_ListType(list);
    if (from == to || list->count <= 0 || doc < 1 || type == TILE_LIST_CELLS) return;
    if (!App_Doc(doc)) {
        TErr_Report(src, 0xD011);
        return;
    }
    list->owner = int16_t(doc);
    int ch = 0;
    bool unknown = false;
    // These are the pairings in which a tile cannot exist without its item: question tiles in a
    // question list and figure tiles in a report list.
    bool removing = (cls == TILE_CLASS_QST && type == TILE_LIST_QST) ||
                    (cls == TILE_CLASS_FIGURE && type == TILE_LIST_RPT);
    if (removing) {
        int j = 1;
        int removed = 0;
        int lastNow = 0;
        int n = list->count;
        // One pass reads at i and writes kept tiles at j. If tiles 2 and 4 of five lose their
        // item, tile 3 moves to slot 2 and tile 5 to slot 3, and count ends at 3. The selection is
        // renumbered for 2 and then for 3, because the second loss has moved down by one.
        for (int i = 1; i <= n; ++i) {
            void* r = list->tiles[i - 1].rcd;
            int k = Tile_RcdKind(r);
            // KindRule comes before the kind tests because it must run on every record: it also
            // renumbers the tiles that stay.
            bool loses = r && KindRule(r, cls, from, to, &ch, &unknown) &&
                         ((cls == TILE_CLASS_QST && (k == 4 || k == 5)) ||
                          (cls == TILE_CLASS_FIGURE && k >= 6 && k <= 14));
            if (loses) {
                // The tile's number now is its place among the tiles kept so
                // far: earlier removals of this pass already renumbered the
                // selection.
                int now = i - removed;
                InvalidateTile(doc, list, now);
                FreeRcd(r, src);
                list->tiles[i - 1].rcd = nullptr;
                RenumberSelNumbers(list, now, 0);
                lastNow = now;
                ch = 1;
                ++removed;
            } else {
                if (j < i) list->tiles[j - 1].rcd = r;
                // Every tile that stays is marked, whether or not its own number changed.
                if (r) Tile_RcdSetUpdFlags(r, 1, 1);
                ++j;
            }
            if (TErr_Pending()) {
                // Keep what the pass has not reached yet.
                for (int t = i + 1; t <= n; ++t)
                    list->tiles[j++ - 1].rcd = list->tiles[t - 1].rcd;
                break;
            }
        }
        list->count = int16_t(j - 1);
        if (removed && list->selCount == 0 && lastNow >= 1 && lastNow <= list->count &&
            GrowSel(list, 1)) {
            // An emptied selection falls to the tile now where the last
            // removed one was, as a single deletion does.
            list->sel[0] = int16_t(lastNow);
            list->selCount = 1;
        }
        if (removed) {
            int32_t sz = int32_t(list->count * sizeof(TILE_SLOT));
            void* v = list->tiles;
            // An emptied list keeps its old block, since the array is never resized to zero bytes.
            if (sz > 0) {
                TUtil()->ShoReSize(&v, sz);
                list->tiles = static_cast<TILE_SLOT*>(v);
            }
            MarkTreeStale(src);
        }
    } else if (!(cls == TILE_CLASS_FIGURE)) {
        // Data-table tiles of a report list follow question changes by their
        // rule too, so a report keeps pointing at the question it showed.
        for (int i = 1; i <= list->count && !TErr_Pending(); ++i)
            if (void* r = RcdAt(list, i)) KindRule(r, cls, from, to, &ch, &unknown);
    }
    if (cls == TILE_CLASS_QST && !TErr_Pending()) RenumberSkipQsts(list, from, to, &ch);
    // The flag is only raised, never cleared, so a caller can pass the same variable for several
    // lists and must set it to 0 itself beforehand.
    if (changed && ch) *changed = 1;
    if (TErr_Exit(src)) return;
    // An unknown kind does not stop the pass. It is reported at the end, after the other tiles
    // have been renumbered.
    if (unknown) TErr_Report(src, 0xD005);
}

// ---- Item changes, figure tiles ----

void Tile_ItemChanged(TILE_LIST* list, int cls, int m, int doc) {
    const uint16_t src = kSrcItemChanged;
    if (TErr_Enter(src)) return;
    if (!list) {
        TErr_Report(src, 0xD003);
        return;
    }
    if (m == 0 || list->count <= 0 || Tile_ListType(list) == TILE_LIST_CELLS) return;
    if (doc < 1 || !App_Doc(doc)) {
        TErr_Report(src, 0xD011);
        return;
    }
    bool marked = false;
    for (int n = 1; n <= list->count; ++n) {
        // The document's flag word the test is given is ignored by the tests.
        int uses = Tile_RefersToItem(list, n, cls, m, 0, 1);
        if (TErr_Exit(src)) return;
        if (uses) {
            // From the first tile that shows the item on, the list is laid
            // out again (the flow starts only when the last tile is marked).
            if (!marked)
                Tile_MarkUpdFrom(list, n, 4, doc);
            else
                Tile_RcdSetUpdFlags(RcdAt(list, n), 4, 1);
            if (TErr_Exit(src)) return;
            marked = true;
        }
    }
    int cur = 0;
    SKIP_RCD* r = nullptr;
    // The skip records are checked even if no tile uses the item, so the list's changed flag can
    // be set although the routine then ends without any notice.
    while (Skip_Next(list, &cur, &r))
        if ((cls == TILE_CLASS_QST && r->question == m) ||
            (cls == TILE_CLASS_RESCALE && r->rescale == m))
            list->flags |= SKIP_LF_CHANGED;
    if (TErr_Exit(src) || !marked) return;
    if (cls == TILE_CLASS_QST || cls == TILE_CLASS_GRID) Proj_SetChanged(PROJ_CHG_CONTENT);
    if (cls == TILE_CLASS_PICTURE) TUtil()->ClearFastPaint(m);
    Tile_NotifyDocChanged(doc);
}

void Tile_ReplaceFigTile(TILE_LIST* list, int n, TILE_REF* ref, int doc, int replace) {
    const uint16_t src = kSrcReplaceFigTile;
    if (TErr_Enter(src)) return;
    if (!list) {
        TErr_Report(src, 0xD003);
        return;
    }
    // Only replacing is supported: a call with replace 0 ends with an error and leaves the list as
    // it was.
    if (!replace) {
        TErr_Report(src, 0xD011);
        return;
    }
    if (!ref || !(ref->kindWord & TILE_REF_VALID) || doc < 1) {
        TErr_Report(src, 0xD005);
        return;
    }
    // The list takes over the record of ref. The document is told only after the replacement has
    // succeeded.
    Tile_ReplaceKeepPage(list, ref, n, doc);
    if (TErr_Exit(src)) return;
    Tile_NotifyDocChanged(doc);
}

// ---- Page-graphic anchors ----

// The anchor's place as its record's kept bytes hold it (rest[] holds the
// stored bytes from offset 10 on): two bytes after the piece are not ours and
// are kept as they are.
struct ANCHOR_AT_RCD {
    TILE_ANCHOR_AT at;
    uint8_t kept[2];
};
// The order of the calls is the stored order, and reading, writing and the layout text share it.
// Tile, piece and the kept bytes take 2 bytes each and the four offsets 4 each, 22 in all, so offX
// begins 6 bytes in. Moving a line changes the stored form.
template <class IO> void Fields(IO& io, ANCHOR_AT_RCD& r) {
    io.I16("tile", r.at.tile);
    io.I16("piece", r.at.piece);
    io.Bytes("kept", r.kept);
    io.I32("offX", r.at.offX);
    io.I32("offY", r.at.offY);
    io.I32("pointX", r.at.pointX);
    io.I32("pointY", r.at.pointY);
}

// The result is zeroed first, so a null or short anchor reads as tile 0, which stands for tied to
// nothing. Callers can use the result without a test of their own.
void Tile_GetAnchorAt(const TILE_ANCHOR* a, TILE_ANCHOR_AT* out) {
    *out = {};
    // A block too short for the record holds no fields.
    if (!a || TSho_Size(a) < int32_t(sizeof(TILE_ANCHOR))) return;
    ANCHOR_AT_RCD r{};
    pbase::ReadFields(a->rest, sizeof a->rest, r);
    *out = r.at;
}

void Tile_SetAnchorAt(TILE_ANCHOR* a, const TILE_ANCHOR_AT* in) {
    if (!a || !in || TSho_Size(a) < int32_t(sizeof(TILE_ANCHOR))) return;
    ANCHOR_AT_RCD r{};
    // Reads the stored form before writing so that the two kept bytes go back unchanged; filling a
    // fresh record would set them to zero.
    pbase::ReadFields(a->rest, sizeof a->rest, r);
    r.at = *in;
    pbase::WriteFields(a->rest, sizeof a->rest, r);
}

void Tile_MarkAnchoredTo(TILE_LIST* list, int n) {
    if (TErr_Enter(kSrcMarkAnchoredTo)) return;
    if (Tile_ListType(list) != TILE_LIST_PAGE_GRAPHICS) {
        TErr_Report(kSrcMarkAnchoredTo, 0xD011);
        return;
    }
    // Tile 0 means no tie, so it must not be searched for as if it were a tile number.
    if (n == 0) return;
    for (int g = 1; g <= list->count; ++g) {
        TILE_ANCHOR_AT at;
        Tile_GetAnchorAt(AnchorAt(list, g), &at);
        if (AnchorAt(list, g) && at.tile == n) Tile_RcdSetUpdFlags(RcdAt(list, g), 1, 1);
    }
}

void Tile_RenumberAnchors(TILE_LIST* list, int a, int b) {
    const uint16_t src = kSrcRenumberAnchors;
    if (TErr_Enter(src)) return;
    if (Tile_ListType(list) != TILE_LIST_PAGE_GRAPHICS) {
        TErr_Report(src, 0xD011);
        return;
    }
    for (int g = 1; g <= list->count; ++g) {
        auto* pg = static_cast<TILE_PAGE_GRAPHIC*>(RcdAt(list, g));
        TILE_ANCHOR* anchor = AnchorAt(list, g);
        if (!anchor) continue;
        TILE_ANCHOR_AT at;
        Tile_GetAnchorAt(anchor, &at);
        int was = at.tile, ch = 0;
        Ren(at.tile, a, b, &ch);
        // Only an anchor that had a tile and has now lost it is removed. One that held 0 before
        // the call stays, because it did not lose anything here.
        if (was > 0 && at.tile == 0) {
            // The tile it was tied to is gone: the graphic stays where it is,
            // untied.
            pg->anchor = TSho_Free(pg->anchor);
            if (TErr_Exit(src)) return;
        } else if (ch) {
            // The anchor is rewritten only if its number changed, since at is a copy of the stored
            // fields and changing it alone has no effect.
            Tile_SetAnchorAt(anchor, &at);
        }
        // Every graphic that had an anchor is marked, even if its number stayed the same; those
        // without one were passed over above.
        Tile_RcdSetUpdFlags(pg, 1, 1);
    }
}

// The text is built from the same Fields description that reads and writes the anchor, together
// with the size of rest, so it reflects the layout in use.
std::string Tile_AnchorAtLayouts() {
    return pbase::LayoutText<ANCHOR_AT_RCD>("ANCHOR_AT (TILE_ANCHOR.rest)",
                                            sizeof(TILE_ANCHOR::rest));
}
