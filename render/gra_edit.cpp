/*
 * Carries page graphics of the active document through an edit: begin, commit, free. Gra_BeginEdit
 * builds a set around one working tile, either new or copied from the first selected graphic, with
 * marks for its properties. Gra_CommitEdit inserts the new tile or applies the marked properties
 * to the selected ones. The document number travels in the tile, so a commit reaches the document
 * the edit began in even if another is active by then. Committing does not release the set;
 * Gra_FreeEdit must still follow.
 */
#include "render/gra_edit.h"

#include <new>
#include <utility>
#include <vector>

#include "project/doc.h"
#include "project/doclist.h"
#include "project/projchange.h"
#include "project/project.h"
#include "project/projutil.h"
#include "tiles/tile_access.h"
#include "tiles/tile_copy.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_multi.h"

#include "render/render_util.h"
#include "util/hook_call.h"

using namespace projutil;

using rutil::Docs;
using rutil::Styles;

namespace {

MORVELL_UTIL* U() {
    return rutil::Util();
}

enum : uint16_t { kSrcBegin = 0x3A51, kSrcCommit = 0x3A52, kSrcFree = 0x3A53 };

constexpr int kAutoMargin = 1440;

int Margin(int16_t m) {
    return m == DOC_AUTO ? kAutoMargin : m;
}

// Fallback place for a new graphic: page 1 at the corner of the margins. Without a document it
// returns false and leaves the outputs alone.
bool MarginPos(int doc, int32_t* page, int32_t* x, int32_t* y) {
    DOCUMENT* d = Proj_GetDoc(Docs(), doc);
    if (!d) return false;
    *page = 1;
    *x = Margin(d->margin[0]);
    *y = Margin(d->margin[2]);
    return true;
}

GRA_EDIT_HOOKS gHooks{};

// Frees a half-made set while an error is pending: the stack is put aside
// (the freers do nothing meanwhile) and back.
void FreeAside(MORVELL_UTIL* u, QST_EDIT_SET** set) {
    std::vector<std::pair<uint16_t, uint16_t>> pairs;
    // Runs from the oldest error to the latest, so with three pending the depths are -2, -1 and 0.
    // Reporting them again in this order rebuilds the same stack.
    for (int depth = -(u->ErrStat_HowMany() - 1); depth <= 0; ++depth)
        pairs.emplace_back(u->ErrStat_GetSrc(depth), u->ErrStat_GetErr(depth));
    u->ErrStat_Clear(3);
    Gra_FreeEdit(set);
    // Drops errors raised by the freeing itself, so that only the original ones come back.
    u->ErrStat_Clear(3);
    for (auto [src, err] : pairs)
        u->_ErrStat_report(src, err);
}

} // namespace

void Gra_SetEditHooks(const GRA_EDIT_HOOKS* hooks) {
    gHooks = hooks ? *hooks : GRA_EDIT_HOOKS{};
}

const GRA_EDIT_HOOKS& Gra_EditHooks() {
    return gHooks;
}

int Gra_BeginEdit(QST_EDIT_SET** out, int mode, int* docOut) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcBegin)) return 0;
    // The holder must be null on entry; otherwise a set still in use would be overwritten and
    // lost.
    if (!out || *out) return Fail(u, kSrcBegin, 0xD001), 0;
    if (mode != GRA_EDIT_NEW && mode != GRA_EDIT_SELECTION) return Fail(u, kSrcBegin, 0xD005), 0;
    DOC_LIST* l = Docs();
    const int doc = l ? l->activeDoc : 0;
    DOCUMENT* d = Proj_GetDoc(l, doc);
    if (!d || !d->pageGraphics) return Fail(u, kSrcBegin, 0xD005), 0;
    if (mode == GRA_EDIT_SELECTION && d->pageGraphics->selCount < 1)
        return Fail(u, kSrcBegin, 0xD005), 0;
    auto* set = AllocBlk<QST_EDIT_SET>(u, sizeof(QST_EDIT_SET));
    if (!set) return Leave(u, kSrcBegin), 0;
    set->util.Initialize(u);
    set->objKind = KIND_DOC;
    set->editKind = QST_EDIT_KIND_TEXT;
    set->tile = new (std::nothrow) TILE_REF{};
    if (!set->tile) {
        Report(u, kSrcBegin, 0xD012);
        FreeAside(u, &set);
        return 0;
    }
    Edit_PropMaskFill(&set->marks, 1);
    if (mode == GRA_EDIT_NEW) {
        // Bit 0 tells Gra_CommitEdit to insert the tile instead of changing the selection.
        set->flags |= 1;
        Tile_NewRef(set->tile, TILE_KIND_PAGE_GRAPHIC, 1, nullptr, nullptr);
        int32_t page = 1, x = 0, y = 0;
        // The hook may supply the position; when the call reports that it did not, the margins
        // decide.
        if (!Pending(u) && !Hook_Call(kSrcBegin, gHooks.centerPos, doc, &page, &x, &y) &&
            !Pending(u))
            MarginPos(doc, &page, &x, &y);
        if (!Pending(u)) Tile_SetPos(set->tile, page, x, y, x, y);
    } else {
        TILE_LIST* list = d->pageGraphics;
        for (int i = 1; i <= list->selCount && !Pending(u); ++i) {
            int selMode = 0, page = 0;
            const int n = Tile_GetNthSel(list, i, &selMode, &page);
            TILE_REF tile;
            Tile_GetRef(list, &tile, n, nullptr);
            if (Pending(u)) break;
            // The first selected graphic supplies the values, and each further one is compared
            // with it through the marks. With a single selection no comparison runs.
            if (i == 1)
                Tile_Duplicate(&tile, set->tile, 0);
            else
                Tile_CompareProps(set->tile, &set->marks, &tile, doc, doc);
        }
    }
    // An error anywhere above discards the whole set, and the caller's holder stays null.
    if (Pending(u)) {
        Leave(u, kSrcBegin);
        FreeAside(u, &set);
        return 0;
    }
    set->tile->docNum = int16_t(doc);
    if (docOut) *docOut = doc;
    *out = set;
    return 1;
}

void Gra_CommitEdit(QST_EDIT_SET* set) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCommit)) return;
    if (!set || !set->tile) return Report(u, kSrcCommit, 0xD003);
    const int doc = set->tile->docNum;
    DOCUMENT* d = Proj_GetDoc(Docs(), doc);
    if (!d || !d->pageGraphics) return Report(u, kSrcCommit, 0xD005);
    TILE_LIST* list = d->pageGraphics;
    if (set->flags & 1) {
        Tile_ClearSel(list, doc);
        // Clearing first leaves the inserted graphic as the only one selected.
        TILE_POS pos{};
        Tile_GetPos(set->tile, &pos);
        // The list takes the record over and the reference lets it go.
        const int n = Tile_Insert(list, set->tile, list->count + 1, pos.page, nullptr, doc, 0, 0);
        if (n > 0 && !Pending(u)) Tile_Select(list, n, 0, doc);
        // A second commit of the same set then applies properties to the selection instead of
        // inserting again.
        set->flags &= ~1u;
    } else {
        // Works on the selection as it stands now, not as it was when the edit began.
        for (int i = 1; i <= list->selCount && !Pending(u); ++i) {
            int selMode = 0, page = 0;
            const int n = Tile_GetNthSel(list, i, &selMode, &page);
            Tile_ApplyProps(set->tile, &set->marks, list, n, doc);
        }
    }
    Leave(u, kSrcCommit);
}

void Gra_FreeEdit(QST_EDIT_SET** holder) {
    MORVELL_UTIL* u = U();
    if (!holder) return Report(u, kSrcFree, 0xD002);
    QST_EDIT_SET* set = *holder;
    if (!set) return;
    if (set->tile) {
        // Sub-records are freed only while the reference owns them; after an insert they belong to
        // the list.
        if (set->tile->owned) Tile_FreeSubRcds(set->tile);
        delete set->tile;
        set->tile = nullptr;
    }
    u->ShoFree(reinterpret_cast<void**>(holder));
    *holder = nullptr;
}
