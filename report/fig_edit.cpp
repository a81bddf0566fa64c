// Figure edit sets of the figure sheet and the report graphic dialog.
#include "report/fig_edit.h"

#include <cstdlib>
#include <cstring>

#include "project/doc.h"
#include "project/doclist.h"
#include "project/project.h"
#include "report/fig_tile.h"
#include "report/fig_vocab.h"
#include "report/rpt_util.h"
#include "tiles/tile_access.h"
#include "tiles/tile_copy.h"
#include "tiles/tile_fig.h"
#include "tiles/tile_list.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_rcd.h"

using namespace rptutil;

namespace {

// Runs the editing of one report figure, or one report graphic, on private copies that reach the
// figure list and the report document only on commit. Fig_BeginEdit fills an edit set with a
// working figure and a tile reference, and Fig_ChangeType swaps that pair against others parked
// per figure type in the caller's arrays. Fig_CommitEdit then adds a new figure and tile, or
// writes back over the selected ones through Fig_ApplyEdit, and Fig_FixXtabBanner settles the
// banner in both cases. Fig_EndEdit frees the set after a commit as well as after a cancel. The
// steps share the pending error of the utility block, so later steps are skipped once one has
// failed.
enum : uint16_t {
    kSrcApply = 0x62A3,
    kSrcCommit = 0x62A4,
    kSrcEnd = 0x62A5,
    kSrcBegin = 0x629D,
    kSrcChangeType = 0x62A7,
    kSrcFixXtab = 0x6D75,
};

// The active document and its number (0 none).
DOCUMENT* ActiveDoc(int* number) {
    *number = 0;
    const auto* docs =
        Proj_Get() ? static_cast<const DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]) : nullptr;
    DOCUMENT* d = docs && docs->activeDoc > 0 ? Proj_GetDoc(docs, docs->activeDoc) : nullptr;
    // Only a report document counts as active here. The number is stored after this test, so a
    // document of another kind gives null and 0 together.
    if (d && Doc_Kind(d) != DOC_RPT) d = nullptr;
    if (d) *number = docs->activeDoc;
    return d;
}

// Tile references hold native pointers: they live in blocks of the C heap,
// as the parked tiles of a type change do.
TILE_REF* NewTileRef() {
    return static_cast<TILE_REF*>(std::calloc(1, sizeof(TILE_REF)));
}

// Pairs with NewTileRef: the block goes back to the C heap, not through FreeBlk. Null is accepted,
// so a set whose tile could not be allocated can still be ended.
void FreeTileRef(TILE_REF* r) {
    if (!r) return;
    Tile_ClearRef(r, 1);
    std::free(r);
}

// Gives null when the block cannot be allocated. The type is stored after Fig_Init so that the
// initialisation cannot overwrite it; type 0 stands for a figure not typed yet.
FIGURE* NewFigure(MORVELL_UTIL* u, int type) {
    auto* f = AllocBlk<FIGURE>(u, sizeof(FIGURE));
    if (!f) return nullptr;
    Fig_Init(f);
    f->type = int16_t(type);
    return f;
}

void FreeFigure(MORVELL_UTIL* u, FIGURE* f) {
    if (!f) return;
    Fig_FreeContents(f);
    FreeBlk(u, f);
}

// Replaces a figure's own banner by a copy of b (none for null).
void SetOwnBanner(FIGURE* f, const BANNER* b) {
    // The old banner is freed before b is read, so b must not be the figure's own banner. The
    // field is cleared at once, so a failed allocation leaves no pointer to freed memory.
    BANNER* old = f->ownBanner;
    Banner_Free(&old);
    f->ownBanner = nullptr;
    if (!b) return;
    BANNER* copy = nullptr;
    Banner_Resize(&copy, Banner_Count(b));
    f->ownBanner = copy;
    if (copy) Banner_CopyTo(b, copy);
}

void SetText(char** field, const char* text) {
    MORVELL_UTIL* u = U();
    char* old = *field;
    // Equal texts, or null on both sides, keep the present string and cost no allocation.
    if (old == text || (old && text && std::strcmp(old, text) == 0) || (!old && !text)) return;
    *field = DupStr(u, text);
    // Freed only after the copy is made, so text may point into the old string.
    FreeBlk(u, old);
}

// Title and caption of from, copied into to where they differ.
void CopyTexts(const FIGURE* from, FIGURE* to) {
    char* t = to->title;
    SetText(&t, from->title);
    to->title = t;
    char* c = to->caption;
    SetText(&c, from->caption);
    to->caption = c;
}

// Needs at least two items, which both callers check. The items are moved as whole structures, so
// their strings change place without being copied or freed.
void SwapFirstItems(BANNER* b) {
    BANNER_ITEM t = b->items[0];
    b->items[0] = b->items[1];
    b->items[1] = t;
}

// A fresh plain (filter only) item with the given form select.
void PlainItem(BANNER_ITEM* i, int formSel) {
    // The item is overwritten without freeing anything, so a caller that reuses an item must
    // release its strings first.
    Banner_InitItem(i);
    i->flags = BANNER_KIND_FILTER;
    i->formSel = int16_t(formSel);
}

// What all types share, carried from the current figure f into the figure
// parked for type k.
void CarryShared(const FIGURE* f, FIGURE* p, int k) {
    // Here k is a type number from 1, not an array index. Only parts that type k can use are
    // carried, and the rest of p stays as it was when parked.
    MORVELL_UTIL* u = U();
    CopyTexts(f, p);
    // A banner named by number is carried as the number. The figure's own banner is copied instead
    // when there is no number or when the target is a table bar, and only if the two banners
    // differ.
    if (f->banner && k != FIG_TYPE_TABLE_BAR && k <= FIG_TYPE_STACKED_BAR) {
        p->flags = (p->flags & ~FIG_XTAB) | (f->flags & FIG_XTAB);
        p->banner = f->banner;
    } else if (f->ownBanner && k <= FIG_TYPE_STACKED_BAR) {
        p->flags = (p->flags & ~(FIG_XTAB | FIG_LINE_GROUPS)) | (f->flags & FIG_XTAB);
        if (!p->ownBanner || !Banner_IsEqual(f->ownBanner, p->ownBanner))
            SetOwnBanner(p, f->ownBanner);
    }
    const bool stubRows = f->stubs && f->stubs->count > 0;
    // Types other than text and table show a single item, so a figure with stub rows hands over
    // its first row and the others stay behind in f. A figure without stubs hands over its own
    // item to any type.
    if (!f->stubs || (k != FIG_TYPE_TEXT && k != FIG_TYPE_TABLE)) {
        FIG_ITEM item = p->item;
        Fig_FreeItem(&item);
        FigItem_CopyForType(&item, stubRows ? &f->stubs->items[0] : &f->item, k);
        p->item = item;
        if (stubRows) {
            if (k == FIG_TYPE_LINE)
                p->flags |= FIG_LINE_GROUPS;
            else
                p->flags &= ~FIG_LINE_GROUPS;
        }
    }
    // Text and table take the whole row list, rebuilt only when it differs. The count is set after
    // the rows are copied, and the single item is then blanked because the rows take its place.
    if (f->stubs && (k == FIG_TYPE_TEXT || k == FIG_TYPE_TABLE) &&
        !Fig_ItemListsEqual(f->stubs, p->stubs)) {
        FIG_STUB_LIST* old = p->stubs;
        Fig_FreeItemList(&old);
        FIG_STUB_LIST* l = nullptr;
        Fig_SizeItemList(&l, f->stubs->count);
        p->stubs = l;
        if (l) {
            for (int i = 0; i < f->stubs->count && !Pending(u); ++i)
                FigItem_CopyForType(&l->items[i], &f->stubs->items[i], k);
            l->count = f->stubs->count;
        }
        FIG_ITEM item = p->item;
        Fig_FreeItem(&item);
        Fig_InitItem(&item);
        p->item = item;
    }
    if (f->groups && (k == FIG_TYPE_CMP_GROUPS || k == FIG_TYPE_LINE) &&
        !(p->groups && Fig_CompareGroups(f->groups, p->groups))) {
        FIG_CMPGRP* old = p->groups;
        Fig_FreeCmpGroups(&old);
        FIG_CMPGRP* g = nullptr;
        Fig_NewCmpGroups(&g);
        p->groups = g;
        if (g) {
            Fig_CopyGroups(f->groups, g);
            // With three or more groups, say 5, the count bits are replaced by 2 << 9, which is
            // 0x400. Shorter lists keep the bits they were copied with.
            if (k == FIG_TYPE_CMP_GROUPS && FigGroups_Count(g) >= 3)
                g->flags = (g->flags & ~FIGGRP_COUNT) | (2u << 9);
            // Decided after the banner step, because it reads the crosstab flag carried there: a
            // crosstab line figure does not draw lines by group. This also overrides what the stub
            // step chose.
            if (k == FIG_TYPE_LINE) {
                if (p->flags & FIG_XTAB)
                    p->flags &= ~FIG_LINE_GROUPS;
                else
                    p->flags |= FIG_LINE_GROUPS;
                // Both fields are forced to 2: 2 | (2 << 2) gives 10. Bits outside the two masks
                // stay as copied.
                g->flags = (g->flags & ~(FIGGRP_MODE | FIGGRP_CHART)) | 2u | (2u << 2);
            }
        }
    }
}

} // namespace

// Returns 1 on every path, so success shows only in the pending error and in the holder. Mode 1
// starts a new figure, mode 2 edits the first selected tile. A graphic gets no working figure, and
// only then may swapped be null.
int Fig_BeginEdit(FIG_LIST* list, QST_EDIT_SET** holder, const int* mode, int option, int graphic,
                  int* swapped) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcBegin)) return 1;
    if (!list) return Fail(u, kSrcBegin, 0xD003), 1;
    if (!holder) return Fail(u, kSrcBegin, 0xD002), 1;
    *holder = nullptr;
    if (!mode || (*mode != 1 && *mode != 2) || (!graphic && !swapped))
        return Fail(u, kSrcBegin, 0xD005), 1;
    int docNum = 0;
    DOCUMENT* d = ActiveDoc(&docNum);
    if (!d || !d->body) return Fail(u, kSrcBegin, 0xD011), 1;

    auto* set = AllocBlk<QST_EDIT_SET>(u, sizeof(QST_EDIT_SET));
    if (!set) return Leave(u, kSrcBegin), 1;
    // Zeroed so that ending a half-built set finds null pointers instead of stray ones.
    std::memset(static_cast<void*>(set), 0, sizeof *set);
    set->util.m_pUtil = u;
    set->objKind = int32_t(kObjKindFigure);
    *holder = set;
    FIGURE* f = nullptr;
    if (!graphic) {
        f = NewFigure(u, 0);
        set->work = f;
    }
    set->tile = NewTileRef();
    if (!set->tile) Fail(u, kSrcBegin, 0xD012);
    if (option & 1) set->flags |= FIG_EDIT_OPTION;
    Edit_PropMaskFill(&set->marks, 1);

    if (!Pending(u) && *mode == 1) {
        set->flags |= FIG_EDIT_NEW;
        Tile_NewRef(set->tile, graphic ? TILE_KIND_RPT_GRAPHIC : TILE_KIND_FIG_TABLE, 1, d,
                    nullptr);
        if (!graphic && f) {
            f->item.bins.sort = -1;
            set->insertPos = Fig_Count(list) + 1;
            // The first figure of a project starts the report where it is.
            if (set->insertPos == 1 && !Pending(u)) Tile_SetNewPage(set->tile, 0);
        }
    } else if (!Pending(u)) {
        // Both the figure and the tile are copies, so the list and the document stay untouched
        // while the dialog is open. A selected graphic tile has no figure to copy.
        const int n = Tile_GetNthSel(d->body, 1, nullptr, nullptr);
        TILE_REF sel{};
        if (n < 1 || !Tile_GetRef(d->body, &sel, n, nullptr)) {
            if (!Pending(u)) Fail(u, kSrcBegin, 0xD011);
        } else {
            if (f && Tile_GetKind(&sel) != TILE_KIND_RPT_GRAPHIC)
                Fig_CopyOut(list, f, Fig_GetTileFigNum(&sel));
            if (!Pending(u)) Tile_Duplicate(&sel, set->tile, 1);
        }
    }
    // A crosstab item stored first is shown second, and the caller is told so. Fig_FixXtabBanner
    // with its option set puts such an item back in front.
    if (!Pending(u) && swapped) {
        *swapped = 0;
        BANNER* b = f ? f->ownBanner : nullptr;
        if (Banner_Count(b) >= 2 && BannerItem_Kind(&b->items[0]) == BANNER_KIND_2D) {
            SwapFirstItems(b);
            *swapped = 1;
        }
    }
    // The set is already in the holder, so whatever was built is freed through Fig_EndEdit. The
    // error is put aside meanwhile, since that function starts with a check that can refuse to
    // run.
    if (Pending(u)) {
        Leave(u, kSrcBegin);
        ErrAside aside;
        Fig_EndEdit(list, holder);
    }
    return 1;
}

// Returns 1 when the set holds a figure of the type, also when it already did, and 0 on failure.
// Both arrays need kFigEditTypes entries, indexed by type minus 1. They own what is parked in them
// until it moves back into the set.
int Fig_ChangeType(FIG_LIST* list, QST_EDIT_SET* set, int type, FIGURE** figures,
                   TILE_REF** tiles) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcChangeType)) return 0;
    if (!set || !figures || !tiles) return Fail(u, kSrcChangeType, 0xD001), 0;
    if (type < 1 || type > kFigEditTypes) return Fail(u, kSrcChangeType, 0xD005), 0;
    (void)list;
    int docNum = 0;
    DOCUMENT* d = ActiveDoc(&docNum);
    FIGURE* f = Fig_EditFigure(set);
    if (!d || !f || (!Tile_RefRcd(set->tile) && f->type)) return Fail(u, kSrcChangeType, 0xD011), 0;
    if (f->type == type) return 1;
    const int t = f->type;
    TILE_REF* oldTile = set->tile;
    // The set gives up its pair before the move, so no figure or tile is owned twice. Both fields
    // are filled again at the end, even after an error.
    set->work = nullptr;
    set->tile = nullptr;
    // Going from type 2 to type 5 parks the current pair at index 1, after freeing any older pair
    // there, and later takes out the pair at index 4.
    if (t >= 1 && t <= kFigEditTypes) {
        FreeFigure(u, figures[t - 1]);
        FreeTileRef(tiles[t - 1]);
        figures[t - 1] = f;
        tiles[t - 1] = oldTile;
    } else {
        // A figure not typed yet (a new one) becomes the figure of the type,
        // and its tile serves when it is of the type's kind.
        if (!figures[type - 1]) {
            f->type = int16_t(type);
            figures[type - 1] = f;
        } else {
            FreeFigure(u, f);
        }
        // With f null nothing is carried over: the untyped figure has either become the new one or
        // been freed.
        f = nullptr;
        if (!tiles[type - 1] && Tile_GetKind(oldTile) == Fig_TypeTileKind(type))
            tiles[type - 1] = oldTile;
        else
            FreeTileRef(oldTile);
    }
    // Created before the carrying step, so a type opened for the first time also receives the
    // shared parts.
    if (!figures[type - 1]) figures[type - 1] = NewFigure(u, type);
    // Every other parked figure is updated, not just the one asked for, so a later change to any
    // type starts from the same texts, items and banner.
    if (f)
        for (int i = 0; i < kFigEditTypes && !Pending(u); ++i)
            if (i != t - 1 && figures[i]) CarryShared(f, figures[i], i + 1);
    if (!Pending(u)) Fig_SyncTypeTiles(set, f, figures[type - 1], d, tiles);
    set->work = figures[type - 1];
    set->tile = tiles[type - 1];
    // The slots are emptied because the set owns the pair now; otherwise Fig_FreeTypeFigures would
    // free the working figure.
    figures[type - 1] = nullptr;
    tiles[type - 1] = nullptr;
    return Leave(u, kSrcChangeType) ? 0 : 1;
}

// Source and target may be the same figure, as when a new one is committed. If they differ, the
// target's own banner is replaced by one derived from the source's.
int Fig_FixXtabBanner(FIG_LIST* list, const FIGURE* source, FIGURE* target, int option) {
    MORVELL_UTIL* u = U();
    (void)list;
    if (Refuse(u, kSrcFixXtab)) return TopErr(u);
    if (!source || !target) return Fail(u, kSrcFixXtab, 0xD011);
    const BANNER* sb = source->ownBanner;
    if (target != source && target->ownBanner) SetOwnBanner(target, nullptr);
    // Without an own banner, a banner number stays valid, except on a table bar, which drops it.
    if (!sb) {
        if (target->type == FIG_TYPE_TABLE_BAR) target->banner = 0;
        return Leave(u, kSrcFixXtab);
    }
    // A table bar with a leading crosstab item gets exactly two items: the crosstab and a plain
    // one with the same form select. With option set the crosstab is item 0 and the plain one item
    // 1; without it they change places.
    if (target->type == FIG_TYPE_TABLE_BAR && Banner_Count(sb) >= 1 &&
        BannerItem_Kind(&sb->items[0]) == BANNER_KIND_2D) {
        BANNER* b = nullptr;
        if (!Banner_Resize(&b, 2)) {
            b->flags = 2 | (sb->flags & (BANNER_OVERALL | BANNER_WHOLE_GROUP));
            b->sortOn = 1;
            const int xtab = option ? 0 : 1;
            Banner_CopyItem(&sb->items[0], &b->items[xtab]);
            PlainItem(&b->items[1 - xtab], sb->items[0].formSel);
        }
        // When source and target are one, sb is this banner, so it can be freed only now that its
        // item has been copied.
        if (target == source) {
            BANNER* old = target->ownBanner;
            Banner_Free(&old);
        }
        target->ownBanner = b;
    } else {
        if (target != source) SetOwnBanner(target, sb);
        BANNER* b = target->ownBanner;
        // With option set, the crosstab item must end up in front. If it is there already, the
        // second item becomes plain with the same form select; if it is second, the two are
        // swapped.
        if (option && Banner_Count(b) >= 2) {
            if (BannerItem_Kind(&b->items[0]) == BANNER_KIND_2D) {
                const int sel = b->items[0].formSel;
                BANNER_ITEM* second = &b->items[1];
                Banner_FreeItemStrings(second);
                PlainItem(second, sel);
            } else if (BannerItem_Kind(&b->items[1]) == BANNER_KIND_2D) {
                SwapFirstItems(b);
            }
        }
    }
    // An own banner excludes a numbered one, so the number is cleared.
    target->banner = 0;
    return Leave(u, kSrcFixXtab);
}

// Writes the working figure over figure n in place, so its number stays valid for the tile that
// names it. Everything is copied, because the set frees its own parts later.
int Fig_ApplyEdit(FIG_LIST* list, QST_EDIT_SET* set, int n, int option) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcApply)) return TopErr(u);
    if (!set) return Fail(u, kSrcApply, 0xD001);
    FIGURE* q = Fig_EditFigure(set);
    FIGURE* r = Fig_Get(list, n);
    if (!q || !r) return Fail(u, kSrcApply, 0xD011);
    CopyTexts(q, r);
    r->flags &= ~FIG_MARK;
    r->type = q->type;
    r->flags = (r->flags & ~FIG_LINE_GROUPS) | (q->flags & FIG_LINE_GROUPS);
    // A copy of the item: the working figure's label is freed with the set.
    FIG_ITEM item = r->item;
    Fig_FreeItem(&item);
    FigItem_Copy(&q->item, &item);
    r->item = item;
    FIG_STUB_LIST* stubs = r->stubs;
    Fig_FreeItemList(&stubs);
    // Cleared before the new list is allocated, so a failure leaves the figure without rows
    // instead of with a freed list.
    r->stubs = nullptr;
    if (q->stubs && !Pending(u)) {
        Fig_SizeItemList(&stubs, q->stubs->count);
        r->stubs = stubs;
        if (stubs) Fig_CopyItemList(q->stubs, stubs);
    }
    r->flags = (r->flags & ~FIG_XTAB) | (q->flags & FIG_XTAB);
    r->banner = q->banner;
    FIG_CMPGRP* groups = r->groups;
    Fig_FreeCmpGroups(&groups);
    r->groups = nullptr;
    // Groups are kept only for the types that use them: comparison figures, and line figures drawn
    // by group.
    if (q->groups && !Pending(u) &&
        (q->type == FIG_TYPE_CMP_GROUPS ||
         (q->type == FIG_TYPE_LINE && (q->flags & FIG_LINE_GROUPS)))) {
        Fig_NewCmpGroups(&groups);
        r->groups = groups;
        if (groups) Fig_CopyGroups(q->groups, groups);
    }
    // Comes after the type and banner number are stored, because it reads the target's type and
    // may clear the number.
    if (!Pending(u)) Fig_FixXtabBanner(list, q, r, option);
    if (!Pending(u)) Proj_NotifyItemChanged(kObjKindFigure, n);
    return Leave(u, kSrcApply);
}

// The set still belongs to the caller afterwards and must be ended with Fig_EndEdit, whether the
// commit succeeded or not.
int Fig_CommitEdit(FIG_LIST* list, QST_EDIT_SET* set, int option) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCommit)) return TopErr(u);
    if (!list) return Fail(u, kSrcCommit, 0xD003);
    if (!set) return Fail(u, kSrcCommit, 0xD001);
    int docNum = 0;
    DOCUMENT* d = ActiveDoc(&docNum);
    if (set->objKind != int32_t(kObjKindFigure) || !d || !d->body || !set->tile)
        return Fail(u, kSrcCommit, 0xD011);
    TILE_LIST* body = d->body;
    FIGURE* f = Fig_EditFigure(set);
    TILE_REF* tile = set->tile;
    const bool graphic = Tile_GetKind(tile) == TILE_KIND_RPT_GRAPHIC;
    if (f) f->flags &= ~FIG_MARK;

    if (set->flags & FIG_EDIT_NEW) {
        int added = 0;
        if (!graphic && f) {
            Fig_FixXtabBanner(list, f, f, option);
            if (!Pending(u)) added = Fig_Add(list, f, set->insertPos);
            if (Pending(u)) return Leave(u, kSrcCommit);
            // The list's copy shares the working figure's parts until the
            // tile is in place.
            Fig_SetTileFigNum(tile, added);
        }
        int mode = 0;
        const int sel = Tile_GetNthSel(body, 1, &mode, nullptr);
        int place = 1;
        // The mode of the selection decides the place. With tile 3 selected, mode 1 or 2 inserts
        // at 4, mode 2 beside it, while any other mode inserts at 3, ahead of it. With nothing
        // selected the tile goes in at 1.
        if (sel < 1) {
            mode = 1;
        } else if (mode == 1 || mode == 2) {
            place = sel + 1;
        } else {
            place = sel;
            TILE_REF old{};
            // A tile put ahead of one that starts a page takes over the page break, so the old
            // tile follows it on the same page.
            if (!Tile_GetNewPage(tile) && Tile_GetRef(body, &old, sel, nullptr) &&
                Tile_GetNewPage(&old)) {
                Tile_SetNewPage(&old, 0);
                Tile_SetNewPage(tile, 1);
            }
        }
        Tile_SetBeside(tile, mode == 2);
        // Read from the working tile before the insertion, because it decides below how the placed
        // tile is selected.
        const bool autoWidth = Tile_GetWidth(tile) == 0;
        if (!Pending(u)) Tile_ClearSel(body, docNum);
        int at = Pending(u) ? 0 : Tile_Insert(body, tile, place, 0, d->pageGraphics, docNum, 0, 0);
        if (!at || Pending(u)) {
            // The figure no tile shows goes again; the document stays as it
            // was.
            Leave(u, kSrcCommit);
            if (added) {
                ErrAside aside;
                // The added figure shares its parts with the working one, so they are detached
                // before the deletion. Otherwise Fig_EndEdit would free them a second time.
                Fig_DetachContents(Fig_Get(list, added));
                Fig_Delete(list, added);
                Fig_SetTileFigNum(tile, 0);
            }
            return TopErr(u);
        }
        // The list's figure now owns the shared parts, so the working figure lets go of them
        // before Fig_EndEdit frees it.
        if (f) Fig_DetachContents(f);
        if (at > body->count) at = body->count;
        if (mode == 0 || (mode == 2 && autoWidth)) {
            Tile_Select(body, at, 0, docNum);
        } else {
            TILE_REF placed{};
            if (Tile_GetRef(body, &placed, at, nullptr)) Tile_SetGripBits(&placed, mode, 1);
            Tile_Select(body, at, mode, docNum);
        }
        return Leave(u, kSrcCommit);
    }

    const int sel = Tile_GetNthSel(body, 1, nullptr, nullptr);
    TILE_REF old{};
    if (sel < 1 || !Tile_GetRef(body, &old, sel, nullptr)) {
        if (!Pending(u)) Fail(u, kSrcCommit, 0xD011);
        return Leave(u, kSrcCommit);
    }
    // Read from the old tile before it is replaced, since this number tells which figure to update
    // or delete.
    const int number = Fig_GetTileFigNum(&old);
    if (graphic) {
        // A graphic shows no figure: one its tile still names goes, once
        // the tile no longer names it.
        Fig_SetTileFigNum(tile, 0);
        if (!Pending(u)) Tile_Replace(body, tile, sel);
        // The range check skips a number the list does not hold.
        if (!Pending(u) && number > 0 && number <= Fig_Count(list)) Fig_Delete(list, number);
        return Leave(u, kSrcCommit);
    }
    Fig_ApplyEdit(list, set, number, option);
    if (!Pending(u)) Tile_Replace(body, tile, sel);
    // The figure's notice reached the tile it replaced: the working tile,
    // with the layout it was copied with, is laid out again with what the
    // sheet changed (a pie's labels moved to a legend, say), and so are the
    // tiles after it.
    if (!Pending(u)) Tile_MarkUpdFrom(body, sel, 4, docNum);
    return Leave(u, kSrcCommit);
}

// A holder with no set is fine and gives 0. The figure may be null, as it is for a graphic.
int Fig_EndEdit(FIG_LIST* list, QST_EDIT_SET** holder) {
    MORVELL_UTIL* u = U();
    (void)list;
    if (Refuse(u, kSrcEnd)) return TopErr(u);
    if (!holder) return Fail(u, kSrcEnd, 0xD002);
    QST_EDIT_SET* set = *holder;
    if (!set) return 0;
    FreeFigure(u, Fig_EditFigure(set));
    set->work = nullptr;
    FreeTileRef(set->tile);
    set->tile = nullptr;
    *holder = FreeBlk(u, set);
    return Leave(u, kSrcEnd);
}

// Frees the parked figures only; the parked tiles stay with the caller. The slots are set to null,
// so a second call does nothing.
void Fig_FreeTypeFigures(FIGURE** figures) {
    if (!figures) return;
    MORVELL_UTIL* u = U();
    for (int i = 0; i < kFigEditTypes; ++i) {
        FreeFigure(u, figures[i]);
        figures[i] = nullptr;
    }
}
