// Tile references: filling, binding, clearing and freeing.
#include "tiles/tile_ref.h"
#include "questionnaire/qst_store.h"
#include "tiles/tile_err.h"

#include <cstring>

namespace {

// Each public operation has its own code, passed alike to enter, report and exit, so an error
// shows which operations it came through.
constexpr uint16_t kSrcGetRef = 0x3A3E;
constexpr uint16_t kSrcNewRef = 0x395F;
constexpr uint16_t kSrcBindRef = 0x395E;
constexpr uint16_t kSrcBindNewRef = 0x3DCB;
constexpr uint16_t kSrcClearRef = 0x3A20;
constexpr uint16_t kSrcFreeSubRcds = 0x3961;
constexpr uint16_t kSrcGetKindAt = 0x3A3F;
constexpr uint16_t kSrcGetKind = 0x3901;

// A null store stands for the project's question store, so callers without a store of their own
// can pass null.
QST_STORE* StoreOr(QST_STORE* s) {
    return s ? s : Qst_ProjectStore();
}

// Wipes the whole reference, including its owned pointer and grid walk, and frees nothing. Use it
// on a new reference or once the owned record is gone; Tile_ClearRef is the form that keeps those
// fields.
void Zero(TILE_REF* r) {
    *r = TILE_REF{};
    r->util.m_pUtil = TUtil();
}

// Fills the kind-specific pointers of a valid reference to record p of kind
// k (1-16); store is the question store for kinds 2-5.
void FillKind(TILE_REF* r, void* p, int k, QST_STORE* store) {
    auto* b = static_cast<uint8_t*>(p);
    // Each case sets just the fields its kind has and leaves the others alone. The null pointers
    // that mark missing parts therefore come from the caller, which must have cleared the
    // reference first, as Tile_GetRef and Tile_BindRef do.
    switch (k) {
    case 1: {
        auto* t = static_cast<TILE_PAGE_GRAPHIC*>(p);
        r->pageGraphic = t;
        r->graphic = &t->graphic;
        break;
    }
    case 2: {
        auto* t = static_cast<TILE_GRID*>(p);
        r->grid = t;
        r->qhead = &t->head;
        r->store = store;
        // The grid tile stores a grid number, not a pointer, so the grid record is looked up again
        // at every fill. Users of gridRcd test it for null.
        r->gridRcd = Qst_GridSlot(store, t->gridNum);
        break;
    }
    case 3: {
        auto* t = static_cast<TILE_INLINE*>(p);
        r->inl = t;
        r->qhead = &t->head;
        r->graphic = &t->graphic;
        r->store = store;
        break;
    }
    case 4: {
        auto* t = static_cast<TILE_QST*>(p);
        r->qst = t;
        r->qhead = &t->head;
        r->para = &t->para;
        r->ans = &t->ans;
        r->tail = &t->tail;
        r->store = store;
        break;
    }
    case 5: {
        auto* t = static_cast<TILE_QST_BOXES*>(p);
        r->qstBoxes = t;
        r->qhead = &t->head;
        r->para = &t->para;
        r->ans = &t->ans;
        r->box = &t->box;
        r->store = store;
        break;
    }
    case 6: {
        auto* t = static_cast<TILE_FIG_TEXT*>(p);
        r->figText = t;
        r->valPart = &t->val;
        r->lineList = &t->lines;
        break;
    }
    case 7: {
        auto* t = static_cast<TILE_FIG_TABLE*>(p);
        r->figTable = t;
        r->valPart = &t->val;
        break;
    }
    case 8: {
        auto* t = static_cast<TILE_FIG_BAR*>(p);
        r->figBar = t;
        r->valPart = &t->val;
        r->chartPart = &t->chart;
        r->axisPart = &t->axis;
        break;
    }
    case 9: {
        auto* t = static_cast<TILE_FIG_PIE*>(p);
        r->figPie = t;
        r->valPart = &t->val;
        r->chartPart = &t->chart;
        break;
    }
    case 10: {
        auto* t = static_cast<TILE_FIG_BAR2*>(p);
        r->figBar2 = t;
        r->valPart = &t->val;
        r->chartPart = &t->chart;
        r->axisPart = &t->axis;
        break;
    }
    case 11: {
        auto* t = static_cast<TILE_FIG_CMPGRP*>(p);
        r->figCmpGrp = t;
        r->chartPart = &t->chart;
        break;
    }
    case 12: {
        auto* t = static_cast<TILE_FIG_DATATBL*>(p);
        r->figDataTbl = t;
        r->rptTable = &t->table;
        r->lineList = &t->lines;
        break;
    }
    case 13: {
        auto* t = static_cast<TILE_FIG_TBLBAR*>(p);
        r->figTblBar = t;
        r->rptTable = &t->table;
        r->valPart = &t->val;
        break;
    }
    case 14: {
        auto* t = static_cast<TILE_FIG_LINE*>(p);
        r->figLine = t;
        r->valPart = &t->val;
        r->chartPart = &t->chart;
        r->axisPart = &t->axis;
        break;
    }
    case 15: {
        auto* t = static_cast<TILE_RPT_GRAPHIC*>(p);
        r->rptGraphic = t;
        r->graphic = &t->graphic;
        break;
    }
    case 16:
        r->small = static_cast<TILE_SMALL*>(p);
        break;
    }
    // The ten report kinds start with the same FIG_TILE head, so this one pointer also serves as
    // the record address that RcdOf returns for them.
    if (k >= 6 && k <= 15) r->rhead = reinterpret_cast<FIG_TILE*>(b);
}

// The record of a valid reference, from its kind's field.
void* RcdOf(const TILE_REF* r) {
    // The mask drops the valid bit and the list index: a kind word of 0x30044 selects kind 4.
    // Testing the valid bit is left to the caller.
    switch (r->kindWord & 0x3F) {
    case 1:
        return r->pageGraphic;
    case 2:
        return r->grid;
    case 3:
        return r->inl;
    case 4:
        return r->qst;
    case 5:
        return r->qstBoxes;
    case 16:
        return r->small;
    default:
        return r->rhead; // 6-15, or null
    }
}

} // namespace

TILE_REF* Tile_GetRef(TILE_LIST* list, TILE_REF* result, int n, QST_STORE* store) {
    // Without a result there is nothing to fill, so this returns before the error calls. A given
    // result is emptied before them, so a caller that already has an error pending gets an invalid
    // reference, not an old one.
    if (!result) return result;
    *result = TILE_REF{};
    if (TErr_Enter(kSrcGetRef)) return result;
    if (!list) {
        TErr_Report(kSrcGetRef, 0xD003);
        return result;
    }
    if (list->count > 0 && !list->tiles) {
        TErr_Report(kSrcGetRef, 0xD011);
        return result;
    }
    // An index outside the list is not an error here: the caller gets an invalid reference and no
    // report. Tile_GetKindAt reports 0xD005 for the same case.
    if (n < 1 || n > list->count) return result;
    // The tile array may be shorter than the count says.
    if (TSho_Size(list->tiles) < int32_t(n * sizeof(TILE_SLOT))) {
        TErr_Report(kSrcGetRef, 0xD011);
        return result;
    }
    // The list's own utility object takes precedence; the current one is the fallback for a list
    // that has none.
    result->util.m_pUtil = list->util.m_pUtil ? list->util.m_pUtil : TUtil();
    void* p = list->tiles[n - 1].rcd;
    if (!p) {
        TErr_Report(kSrcGetRef, 0xD011);
        return result;
    }
    // The kind is the low six bits of the record's first byte; the upper two are ignored.
    int k = *static_cast<uint8_t*>(p) & 0x3F;
    // For tile 3 of kind 4 this gives 4 | 0x40 | 0x30000 = 0x30044.
    result->kindWord = uint32_t(k) | TILE_REF_VALID | (uint32_t(n) << 16);
    result->docNum = list->owner;
    result->list = list;
    if (k < 1 || k > 16) {
        TErr_Report(kSrcGetRef, 0xD011);
        return result;
    }
    FillKind(result, p, k, k >= 2 && k <= 5 ? StoreOr(store) : nullptr);
    TErr_Exit(kSrcGetRef);
    return result;
}

// Drops the pointers into the record but keeps the document, list, store, walk and owned record.
// The kind word loses its kind and valid bits and keeps the list index, so 0x30044 becomes
// 0x30000.
void Tile_ClearRef(TILE_REF* ref, int freeOwned) {
    if (TErr_Enter(kSrcClearRef)) return;
    if (!ref) {
        TErr_Report(kSrcClearRef, 0xD003);
        return;
    }
    // Saving the old value and restoring selected fields means that a pointer field added to
    // TILE_REF later is cleared without a change here.
    TILE_REF keep = *ref;
    *ref = TILE_REF{};
    ref->util.m_pUtil = TUtil();
    ref->kindWord = keep.kindWord & ~0x7Fu;
    ref->docNum = keep.docNum;
    ref->list = keep.list;
    ref->store = keep.store;
    ref->walk = keep.walk;
    ref->owned = keep.owned;
    // This frees the record block alone. Blocks that the record points to must already be freed or
    // handed on; Tile_FreeSubRcds does both steps.
    if (freeOwned && ref->owned) {
        ref->owned = TSho_Free(ref->owned);
        TErr_Exit(kSrcClearRef);
    }
}

// Points a reference at an existing record. The kind comes from the record's first byte, so that
// byte must be set even when init asks for defaults; Tile_NewRef and Tile_BindNewRef write it
// before they call.
void Tile_BindRef(TILE_REF* ref, void* rcd, int init, void* doc, QST_STORE* store) {
    const uint16_t src = kSrcBindRef;
    if (TErr_Enter(src)) return;
    if (!ref) {
        TErr_Report(src, 0xD003);
        return;
    }
    if (!rcd) {
        TErr_Report(src, 0xD005);
        return;
    }
    // Passing 0 keeps the owned record. Tile_NewRef and Tile_BindNewRef set it before binding and
    // would lose their record if it were freed here.
    Tile_ClearRef(ref, 0);
    if (TErr_Exit(src)) return;
    int k = *static_cast<uint8_t*>(rcd) & 0x3F;
    if (k < 1 || k > 16) {
        TErr_Report(src, 0xD005);
        return;
    }
    // Adding the bits is enough because Tile_ClearRef has just zeroed bits 0-6; a list index in
    // the upper half survives.
    ref->kindWord |= uint32_t(k) | TILE_REF_VALID;
    if (init) {
        switch (k) {
        case 1:
            Tile_InitPageGraphic(static_cast<TILE_PAGE_GRAPHIC*>(rcd));
            break;
        case 2:
            Tile_InitGrid(static_cast<TILE_GRID*>(rcd));
            break;
        case 3:
            Tile_InitInlineGraphic(static_cast<TILE_INLINE*>(rcd));
            break;
        case 4:
            Tile_InitQst(static_cast<TILE_QST*>(rcd));
            break;
        case 5:
            Tile_InitQstBoxes(static_cast<TILE_QST_BOXES*>(rcd));
            break;
        case 16:
            Tile_InitSmall(static_cast<TILE_SMALL*>(rcd));
            break;
        default:
            // Kinds 6-15 share one initialiser. It needs the kind as an argument because it wipes
            // the record, first byte included.
            Tile_RptDefaults(rcd, k);
            break;
        }
        if (TErr_Exit(src)) return;
    } else if (k == 12 || k == 13) {
        // A record that was read, pasted or copied: its report-table records
        // reach the current utility object and get their type again.
        RPT_TABLE* t = k == 12 ? &static_cast<TILE_FIG_DATATBL*>(rcd)->table
                               : &static_cast<TILE_FIG_TBLBAR*>(rcd)->table;
        t->util.m_pUtil = TUtil();
        // Only the low four bits are replaced, with the same type numbers that Tile_RptDefaults
        // uses. For kind 12, flags of 0x25 become 0x29.
        t->flags = (t->flags & ~0xFu) | (k == 12 ? 9u : 3u);
        if (k == 12) static_cast<TILE_FIG_DATATBL*>(rcd)->lines.util.m_pUtil = TUtil();
    } else if (k == 6) {
        static_cast<TILE_FIG_TEXT*>(rcd)->lines.util.m_pUtil = TUtil();
    }
    FillKind(ref, rcd, k, k >= 2 && k <= 5 ? StoreOr(store) : nullptr);
    // Both bits are set on every bind of a grid tile, whether or not it was just initialised.
    if (k == 2) {
        auto* g = static_cast<TILE_GRID*>(rcd);
        g->optionA |= 1;
        g->optionB |= 1;
    }
    TErr_Exit(src);
}

// Allocates a record, writes its kind and binds the reference to it. Whatever the reference held
// before is overwritten without being freed, so it must not own a record on entry.
void Tile_NewRef(TILE_REF* ref, int kind, int init, void* doc, QST_STORE* store) {
    const uint16_t src = kSrcNewRef;
    if (TErr_Enter(src)) return;
    if (!ref) {
        TErr_Report(src, 0xD003);
        return;
    }
    Zero(ref);
    ref->kindWord = uint32_t(kind & 0x3F) | TILE_REF_VALID;
    if (kind < 1 || kind > 16) {
        TErr_Report(src, 0xD005);
        return;
    }
    void* rec = TSho_Alloc(int32_t(Tile_RcdMemSize(kind)));
    if (TErr_Exit(src) || !rec) return;
    *static_cast<uint8_t*>(rec) = uint8_t(kind);
    // Ownership is recorded before the bind, so if the bind fails the new block can still be
    // reached through the reference.
    ref->owned = rec;
    Tile_BindRef(ref, rec, init, doc, store);
    TErr_Exit(src);
}

// Hands a caller's record to the reference and returns 0 or the error code. The first byte is
// overwritten with the given kind. When an argument is refused (0xD003, 0xD001, 0xD005) the record
// still belongs to the caller; after these checks the reference owns it, even if the bind then
// fails.
int Tile_BindNewRef(TILE_REF* ref, int kind, void* rcd) {
    const uint16_t src = kSrcBindNewRef;
    if (TErr_Enter(src)) return TErr_PendingCode();
    if (!ref) {
        TErr_Report(src, 0xD003);
        return 0xD003;
    }
    if (!rcd) {
        TErr_Report(src, 0xD001);
        return 0xD001;
    }
    Zero(ref);
    if (kind < 1 || kind > 16) {
        TErr_Report(src, 0xD005);
        return 0xD005;
    }
    ref->owned = rcd;
    *static_cast<uint8_t*>(rcd) = uint8_t(kind);
    // With init 0 the record keeps its contents, and with a null store kinds 2-5 use the project's
    // store.
    Tile_BindRef(ref, rcd, 0, nullptr, nullptr);
    if (TErr_Exit(src)) return TErr_PendingCode();
    return 0;
}

// Frees the blocks the record holds, then the record itself if the reference owns it, then empties
// the reference. Through a borrowed reference the blocks go but the record stays in its list.
void Tile_FreeSubRcds(TILE_REF* ref) {
    const uint16_t src = kSrcFreeSubRcds;
    if (TErr_Enter(src)) return;
    if (!ref) {
        TErr_Report(src, 0xD003);
        return;
    }
    // An invalid reference is left as it is, without a report. That includes one emptied by
    // Tile_ClearRef: it may still own a record, which Tile_ClearRef frees when called with
    // freeOwned.
    if (!(ref->kindWord & TILE_REF_VALID)) return;
    int k = int(ref->kindWord & 0x3F);
    void* rec = RcdOf(ref);
    // A bad kind is remembered and reported as 0xD005 at the very end, so that the owned record is
    // still freed and the reference emptied first.
    bool badKind = false;
    if (rec) {
        switch (k) {
        case 1:
            Tile_FreePageGraphic(static_cast<TILE_PAGE_GRAPHIC*>(rec));
            break;
        case 2:
            Tile_FreeGrid(static_cast<TILE_GRID*>(rec));
            break;
        case 3:
            Tile_FreeInlineGraphic(static_cast<TILE_INLINE*>(rec));
            break;
        case 4:
            Tile_FreeQst(static_cast<TILE_QST*>(rec));
            break;
        case 5:
            Tile_FreeQstBoxes(static_cast<TILE_QST_BOXES*>(rec));
            break;
        case 16:
            Tile_FreeSmall(static_cast<TILE_SMALL*>(rec));
            break;
        default:
            if (k >= 6 && k <= 15)
                Tile_RptFree(rec);
            else
                badKind = true;
            break;
        }
    } else if (k < 1 || k > 16) {
        badKind = true;
    }
    // A freer that failed leaves the reference as it is, still owning its
    // record, so nothing is lost on the way.
    if (TErr_Exit(src)) return;
    if (ref->owned) {
        ref->owned = TSho_Free(ref->owned);
        if (TErr_Exit(src)) return;
    }
    Zero(ref);
    if (badKind) TErr_Report(src, 0xD005);
}

int Tile_GetKindAt(const TILE_LIST* list, int n) {
    const uint16_t src = kSrcGetKindAt;
    if (TErr_Enter(src)) return -1;
    if (!list) {
        TErr_Report(src, 0xD003);
        return -1;
    }
    if (n < 1 || n > list->count || TSho_Size(list->tiles) < int32_t(n * sizeof(TILE_SLOT))) {
        TErr_Report(src, 0xD005);
        return -1;
    }
    const void* p = list->tiles[n - 1].rcd;
    if (!p) {
        TErr_Report(src, 0xD011);
        return -1;
    }
    // This is the whole first byte, whereas Tile_GetRef masks it to six bits.
    return *static_cast<const uint8_t*>(p);
}

int Tile_GetKind(const TILE_REF* ref) {
    if (TErr_Enter(kSrcGetKind)) return 0;
    return ref ? int(ref->kindWord & 0x3F) : 0;
}

// Relies on qst and qstBoxes being null for the other kinds. A grid tile gives 0 too, since it
// shows a range of questions; those are reached through gridRcd.
int Tile_GetQstNum(const TILE_REF* ref) {
    if (!ref) return 0;
    if (ref->qst) return ref->qst->qstNum;
    if (ref->qstBoxes) return ref->qstBoxes->qstNum;
    return 0;
}

void* Tile_RefRcd(const TILE_REF* ref) {
    return ref && (ref->kindWord & TILE_REF_VALID) ? RcdOf(ref) : nullptr;
}
