/*
 * Edits the pages of a paged survey by keeping two accounts of the same thing in step: the page
 * numbers stored in the tiles' positions, and the tile ranges held by the page list. A command
 * first passes PagedList or MoveCopyList, which report and stop it when the document does not
 * qualify. It then renumbers tiles, changes entries and tells the skip records, in an order that
 * suits the operation. That order matters, because body tile numbers shift once tiles are
 * inserted, deleted or moved, and entry pointers may go stale once PageList_InsertEntry grows its
 * block.
 */
#include "project/pagecmd.h"

#include <cstring>

#include "pmlformat/pml_uid.h"
#include "project/docaccess.h"
#include "project/projchange.h"
#include "project/projutil.h"
#include "questionnaire/qst_store.h"
#include "tiles/skip.h"
#include "tiles/tile_access.h"
#include "tiles/tile_copy.h"
#include "tiles/tile_move.h"
#include "tiles/tile_select.h"
#include <cstdio>

using namespace projutil;

namespace {

enum : uint16_t {
    kSrcMerge = 0xD1AF,
    kSrcBreak = 0xD1B1,
    kSrcDelete = 0xD1B2,
    kSrcMoveCopy = 0xD1B3,
    kSrcInsert = 0xD1B4,
    kSrcMoveSel = 0xD1B5,
    kSrcDeleteEntry = 0xD1CF,
    kSrcInsertEntry = 0xD1D1,
};

constexpr const char* kUntitled = "Untitled";
constexpr const char* kCopyOf = "Copy of ";
constexpr int kNameMax = 100;  // a copied page's name
constexpr int kLabelMax = 200; // a copied question's report label

MORVELL_UTIL* U() {
    return DocSet_Util();
}

// a followed by b, cut to size - 1 characters.
void Join(char* out, size_t size, const char* a, const char* b) {
    // A null part counts as empty text, so a question without a report label still gets its
    // prefix.
    std::snprintf(out, size, "%s%s", a ? a : "", b ? b : "");
}

// The checks every page command makes first; null after reporting.
PAGE_LIST* PagedList(DOCUMENT* d, uint16_t src) {
    // The body is checked here because the commands use d->body afterwards without testing it. A
    // caller that gets null returns the top error of the stack.
    MORVELL_UTIL* u = U();
    if (Refuse(u, src)) return nullptr;
    if (!d) return Fail(u, src, 0xD003), nullptr;
    PAGE_LIST* l = Doc_GetPageList(d);
    if (!Doc_IsPagedSurvey(d) || !l || !d->body) return Fail(u, src, 0xD011), nullptr;
    return l;
}

PAGE_ENTRY* Entry(PAGE_LIST* l, int page) {
    return PageList_GetPage(l, page);
}

// Tile numbers are 1-based. The range test relies on the kinds from TILE_KIND_GRID to
// TILE_KIND_QST_BOXES being consecutive and sharing the TILE_QHEAD start. Other kinds yield null,
// and the page helpers below pass over them.
TILE_POS* PosAt(TILE_LIST* body, int n) {
    if (!body || n < 1 || n > body->count || !body->tiles) return nullptr;
    void* rcd = body->tiles[n - 1].rcd;
    int kind = Tile_RcdKind(rcd);
    if (kind >= TILE_KIND_GRID && kind <= TILE_KIND_QST_BOXES)
        return &static_cast<TILE_QHEAD*>(rcd)->pos;
    if (kind == TILE_KIND_PAGE_GRAPHIC) return &static_cast<TILE_PAGE_GRAPHIC*>(rcd)->pos;
    return nullptr;
}

void SetPage(TILE_LIST* body, int n, int page) {
    if (TILE_POS* p = PosAt(body, n)) p->page = page;
}
// Both ends are included, and a range with from above to does nothing, so callers need no test for
// a page at the end of the body.
void AddToPages(TILE_LIST* body, int from, int to, int delta) {
    for (int n = from; n <= to; n++)
        if (TILE_POS* p = PosAt(body, n)) p->page += delta;
}
// Only the starts move here; a change in tileCount is up to the caller.
void ShiftFirsts(PAGE_LIST* l, int from, int to, int delta) {
    for (int p = from; p <= to; p++)
        if (PAGE_ENTRY* e = Entry(l, p)) e->firstTile = int16_t(e->firstTile + delta);
}

// The page that holds tile n, by the page list; 0 when none does.
int PageOfTile(PAGE_LIST* l, int n) {
    // An empty page never matches, since its range has no tile. If page 2 is empty and pages 2 and
    // 3 both start at tile 4, tile 4 belongs to page 3.
    for (int p = 1; p <= l->pages; p++) {
        const PAGE_ENTRY* e = Entry(l, p);
        if (e && n >= e->firstTile && n < e->firstTile + e->tileCount) return p;
    }
    return 0;
}

// The first tile of the page at position target, or the tile after the last
// one when target is beyond the last page.
int TargetTile(DOCUMENT* d, PAGE_LIST* l, int target) {
    if (target > l->pages) return d->body->count + 1;
    const PAGE_ENTRY* e = Entry(l, target);
    return e ? e->firstTile : d->body->count + 1;
}

// Skip records hear of page changes only when the body has any.
void PageInserted(TILE_LIST* body, int page) {
    if (Skip_HasAny(body)) Skip_RenumberInserted(body, 0, page);
}
void PageDeleted(TILE_LIST* body, int page) {
    if (Skip_HasAny(body)) Skip_RenumberDeleted(body, 0, page);
}
void PageMoved(TILE_LIST* body, int a, int b) {
    if (Skip_HasAny(body)) Skip_RenumberPageMove(body, a, b);
}

// Inserts a blank entry named name with the first tile and count.
void InsertNamed(DOCUMENT* d, PAGE_LIST* l, int page, const char* name, int first, int count) {
    // The entry starts cleared, so flags and top are zero. The document's own page count follows
    // the list only when the insertion worked.
    PAGE_ENTRY e = {};
    Join(e.name, sizeof e.name, name, nullptr);
    e.firstTile = int16_t(first);
    e.tileCount = int16_t(count);
    if (PageList_InsertEntry(l, page, &e) == 0) d->pageCount = l->pages;
}
void DeleteEntry(DOCUMENT* d, PAGE_LIST* l, int page) {
    if (PageList_DeleteEntry(l, page) == 0) d->pageCount = l->pages;
}

// The common ending of a command that changed pages.
int Changed(DOCUMENT* d, uint16_t src) {
    Proj_SetChanged(2);
    Proj_NotifyItemChanged(1, d->owner);
    return Leave(U(), src);
}

// Starts at tile 1, so an empty body has nothing to mark and is left alone.
void MarkAll(DOCUMENT* d) {
    if (d->body->count > 0) Tile_MarkUpdFrom(d->body, 1, 1, d->owner);
}

// A new question copied from question q, its report label prefixed "Copy
// of "; its number, 0 after an error.
int CopyQuestion(QST_STORE* s, int q) {
    // The copy is built in a local record and handed to the store by Qst_Add. Its members are
    // freed here only when the store gave it no number.
    QST_RCD r = {};
    Qst_CopyOut(s, &r, q, 0);
    if (Pending(U())) return 0;
    const char* old = Qst_GetRptLabel(&r, 0, 1);
    char label[kLabelMax + 1];
    Join(label, sizeof label, kCopyOf, old);
    Qst_SetRptLabel(&r, label, 0);
    int n = Qst_Add(s, &r, 0);
    if (!n) Qst_FreeMembers(&r);
    return n;
}

// A copy of grid g whose cells and extra question are new questions; its
// number, 0 after an error.
int CopyGridNewQsts(QST_STORE* s, int g) {
    // Copies the grid record first, gives it a new uid and adds it to the store, then replaces the
    // old question numbers in the stored copy one by one. Until a cell is replaced it still names
    // the question of the old grid.
    GRID_RCD* old = Qst_GridSlot(s, g);
    if (!old) return Report(U(), kSrcMoveCopy, 0xD005), 0;
    GRID_RCD copy = {};
    Grid_Copy(old, &copy, 0);
    if (Pending(U())) return 0;
    GetMorvellUID(copy.uid);
    int n = Grid_Add(s, &copy);
    if (!n) {
        Grid_Free(&copy);
        return 0;
    }
    GRID_RCD* made = Qst_GridSlot(s, n);
    const int cells = made->rows * made->cols;
    // The matrix is walked as one run of rows times cols numbers, 12 for 3 rows of 4. Cells of 0
    // or less hold no question and stay as they are.
    for (int i = 0; i < cells && made->matrix; i++) {
        int q = made->matrix[i];
        if (q <= 0) continue;
        int nq = CopyQuestion(s, q);
        if (!nq) return 0;
        // The slot is looked up again after CopyQuestion, so that no grid pointer is held across
        // an addition to the store. The new question is then linked back to the new grid.
        made = Qst_GridSlot(s, n);
        made->matrix[i] = int16_t(nq);
        Qst_Get(s, nq)->grid = int16_t(n);
    }
    if (made->extra > 0) {
        int nq = CopyQuestion(s, made->extra);
        if (!nq) return 0;
        made = Qst_GridSlot(s, n);
        made->extra = int16_t(nq);
        Qst_Get(s, nq)->grid = int16_t(n);
    }
    return n;
}

// Points a copied tile at new questions (question tiles) or a new grid.
void NewQuestionsFor(TILE_REF* ref) {
    // A tile without a grid or question returns before the project is marked changed. When a copy
    // fails, the tile keeps its old number, and Doc_CopyPage checks for a pending error before it
    // inserts the tile.
    QST_STORE* s = Qst_ProjectStore();
    if (!s) return Report(U(), kSrcMoveCopy, 0xD003);
    if (ref->grid) {
        int g = CopyGridNewQsts(s, ref->grid->gridNum);
        if (g) ref->grid->gridNum = int16_t(g);
    } else if (ref->qst || ref->qstBoxes) {
        int16_t* at = ref->qst ? &ref->qst->qstNum : &ref->qstBoxes->qstNum;
        int q = CopyQuestion(s, *at);
        if (q) *at = int16_t(q);
    } else {
        return;
    }
    Proj_SetChanged(1);
}

// The checks of moving and copying a page; the selection is cleared.
PAGE_LIST* MoveCopyList(DOCUMENT* d, int page, int target) {
    // A target of pages + 1 means after the last page. The selection has to go because
    // Doc_MovePage selects the page's tiles and moves whatever is selected; a tile left selected
    // would travel along.
    PAGE_LIST* l = PagedList(d, kSrcMoveCopy);
    if (!l) return nullptr;
    if (page < 1 || page > l->pages || target < 1 || target > l->pages + 1)
        return Fail(U(), kSrcMoveCopy, 0xD005), nullptr;
    Tile_ClearSel(d->body, d->owner);
    return l;
}

} // namespace

// The special entries come first in the block, so page p sits at index PAGE_SPECIALS + p - 1. Only
// the entries and the page count change; firstTile of the pages behind is left to the caller. The
// entry passed in must not lie in the list itself, because growing or shifting the block would
// disturb it.
int PageList_InsertEntry(PAGE_LIST* l, int page, const PAGE_ENTRY* entry) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcInsertEntry)) return TopErr(u);
    if (!l) return Fail(u, kSrcInsertEntry, 0xD003);
    if (page < 1 || page > l->pages + 1 || !entry) return Fail(u, kSrcInsertEntry, 0xD005);
    const long used = long(PAGE_SPECIALS + l->pages);
    const long need = (used + 1) * long(sizeof(PAGE_ENTRY));
    // The block may have spare room, so it grows only when one more entry does not fit. Afterwards
    // entry pointers fetched earlier must be fetched again.
    if (Size(u, l->entries) < need) {
        PAGE_ENTRY* grown = ReSizeBlk(u, l->entries, need);
        if (!grown) return Leave(u, kSrcInsertEntry);
        l->entries = grown;
    }
    const long at = PAGE_SPECIALS + page - 1;
    // With five specials and 4 pages, used is 9; inserting page 2 gives index 6 and moves 3
    // entries up. Appending moves none.
    std::memmove(l->entries + at + 1, l->entries + at, size_t(used - at) * sizeof(PAGE_ENTRY));
    l->entries[at] = *entry;
    l->pages++;
    Proj_SetChanged(2);
    return 0;
}

// Closes the gap and clears the freed last slot. The block keeps its size, which leaves room for a
// later insertion. The tiles and the firstTile values of the other pages are not touched.
int PageList_DeleteEntry(PAGE_LIST* l, int page) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcDeleteEntry)) return TopErr(u);
    if (!l) return Fail(u, kSrcDeleteEntry, 0xD003);
    if (page < 1 || page > l->pages || !l->entries) return Fail(u, kSrcDeleteEntry, 0xD005);
    const long used = long(PAGE_SPECIALS + l->pages);
    const long at = PAGE_SPECIALS + page - 1;
    std::memmove(l->entries + at, l->entries + at + 1, size_t(used - at - 1) * sizeof(PAGE_ENTRY));
    l->entries[used - 1] = PAGE_ENTRY{};
    l->pages--;
    Proj_SetChanged(2);
    return 0;
}

// Tile t becomes the first tile of a new page behind its old one. No tile changes its number, so
// the pages further down keep their firstTile and only the page numbers from t on rise by one.
// Breaking at a page's first tile leaves that page empty.
int Doc_BreakPage(DOCUMENT* d, int t) {
    PAGE_LIST* l = PagedList(d, kSrcBreak);
    if (!l) return TopErr(U());
    TILE_LIST* body = d->body;
    if (t < 1 || t > body->count) return Fail(U(), kSrcBreak, 0xD005);
    const int g = PageOfTile(l, t);
    if (g == 0) return Fail(U(), kSrcBreak, 0xD011);
    Tile_ClearSel(body, d->owner);
    TILE_REF ref = {};
    Tile_GetRef(body, &ref, t, nullptr);
    Tile_SetNewPage(&ref, 1);
    AddToPages(body, t, body->count, 1);
    // For a page with tiles 5 to 10 broken at 8, rest is 5 + 6 - 8 = 3, the old page keeps 3 tiles
    // and the new one starts at 8 with 3. Both values are settled before InsertNamed, which may
    // move the entries.
    PAGE_ENTRY* e = Entry(l, g);
    const int rest = e->firstTile + e->tileCount - t;
    e->tileCount = int16_t(t - e->firstTile);
    InsertNamed(d, l, g + 1, kUntitled, t, rest);
    PageInserted(body, g + 1);
    MarkAll(d);
    return Changed(d, kSrcBreak);
}

// The two pages are neighbours, so their tiles already lie together and none has to move. Page a's
// entry takes the joint range and keeps its name and flags, while entry b is deleted.
int Doc_MergePage(DOCUMENT* d, int a, int fromAbove) {
    PAGE_LIST* l = PagedList(d, kSrcMerge);
    if (!l) return TopErr(U());
    const int b = fromAbove ? a - 1 : a + 1;
    if (a < 1 || a > l->pages || b < 1 || b > l->pages) return Fail(U(), kSrcMerge, 0xD005);
    TILE_LIST* body = d->body;
    Tile_ClearSel(body, d->owner);
    PAGE_ENTRY* ea = Entry(l, a);
    const PAGE_ENTRY* eb = Entry(l, b);
    // From above, the merged page ends up with number a - 1, because deleting entry b shifts entry
    // a down by one. From below, it keeps number a.
    if (fromAbove) {
        for (int n = ea->firstTile; n < ea->firstTile + ea->tileCount; n++)
            SetPage(body, n, a - 1);
        ea->firstTile = eb->firstTile;
    } else {
        for (int n = eb->firstTile; n < eb->firstTile + eb->tileCount; n++)
            SetPage(body, n, a);
    }
    ea->tileCount = int16_t(ea->tileCount + eb->tileCount);
    // Uses the joint range just computed. With page 2 on tiles 4 to 6 and page 3 on 7 and 8, the
    // merged page starts at 4 with 5 tiles, so the pages from tile 9 on drop by one.
    AddToPages(body, ea->firstTile + ea->tileCount, body->count, -1);
    PageDeleted(body, b);
    DeleteEntry(d, l, b);
    MarkAll(d);
    return Changed(d, kSrcMerge);
}

// First and count are saved because after DeleteEntry the same slot holds the following page.
int Doc_DeletePage(DOCUMENT* d, int page) {
    PAGE_LIST* l = PagedList(d, kSrcDelete);
    if (!l) return TopErr(U());
    if (page < 1 || page > l->pages) return Fail(U(), kSrcDelete, 0xD005);
    TILE_LIST* body = d->body;
    Tile_ClearSel(body, d->owner);
    const PAGE_ENTRY* e = Entry(l, page);
    const int first = e->firstTile, count = e->tileCount;
    // The tiles behind the page are renumbered before the deletions, while their tile numbers
    // still match first and count.
    for (int n = body->count; n >= first + count; n--)
        AddToPages(body, n, n, -1);
    // Deletes from the last tile to the first, so that the numbers of the tiles still to be
    // deleted stay valid.
    for (int n = first + count - 1; n >= first; n--)
        if (Tile_Delete(body, n, d->pageGraphics, d->owner, 1)) return Leave(U(), kSrcDelete);
    PageDeleted(body, page);
    DeleteEntry(d, l, page);
    // The follower now has this page number, so the shift starts at page itself. After deleting
    // tiles 4 to 6, a follower that began at 7 begins at 4.
    ShiftFirsts(l, page, l->pages, -count);
    MarkAll(d);
    return Changed(d, kSrcDelete);
}

// Target is the place to insert before, counted with the page still in its old place. Moving down
// therefore ends at target - 1, and moving up ends at target.
int Doc_MovePage(DOCUMENT* d, int page, int target) {
    PAGE_LIST* l = MoveCopyList(d, page, target);
    if (!l) return TopErr(U());
    TILE_LIST* body = d->body;
    // Before itself or before its own follower is where the page already lies.
    if (target == page || target == page + 1) return 0;
    // Taken by value, since the loops below overwrite the page's slot.
    const PAGE_ENTRY moved = *Entry(l, page);
    const int e = moved.tileCount;
    const int tt = TargetTile(d, l, target);
    const bool down = target > page;
    // Page numbers are set while the old tile numbers still hold; Tile_MoveSel then moves the
    // selected tiles as a block. The pages in between shift by one towards the gap.
    for (int n = moved.firstTile; n < moved.firstTile + e; n++) {
        SetPage(body, n, down ? target - 1 : target);
        Tile_Select(body, n, 0, d->owner);
    }
    if (down)
        AddToPages(body, moved.firstTile + e, tt - 1, -1);
    else
        AddToPages(body, tt, moved.firstTile - 1, 1);
    PageMoved(body, page, target);
    if (e > 0) Tile_MoveSel(body, tt, 0, d->owner, 1);
    Tile_ClearSel(body, d->owner);
    if (Pending(U())) return Leave(U(), kSrcMoveCopy);
    // Entries between the two places slide by one slot and their starts by e tiles. With 10 tiles
    // on 4 pages, moving page 2 (tiles 3 to 5) to target 5 gives tt 11; page 3 becomes page 2 and
    // starts at 3 instead of 6, and the moved page starts at 11 - 3 = 8.
    if (down) {
        for (int p = page; p < target - 1; p++) {
            l->entries[PAGE_SPECIALS + p - 1] = l->entries[PAGE_SPECIALS + p];
            l->entries[PAGE_SPECIALS + p - 1].firstTile -= int16_t(e);
        }
        PAGE_ENTRY* to = Entry(l, target - 1);
        *to = moved;
        to->firstTile = int16_t(tt - e);
    } else {
        for (int p = page; p > target; p--) {
            l->entries[PAGE_SPECIALS + p - 1] = l->entries[PAGE_SPECIALS + p - 2];
            l->entries[PAGE_SPECIALS + p - 1].firstTile += int16_t(e);
        }
        PAGE_ENTRY* to = Entry(l, target);
        *to = moved;
        to->firstTile = int16_t(tt);
    }
    return Changed(d, kSrcMoveCopy);
}

// The copied tiles go in one at a time, and the page entry follows once they are all in place.
int Doc_CopyPage(DOCUMENT* d, int page, int target, int sameQsts) {
    PAGE_LIST* l = MoveCopyList(d, page, target);
    if (!l) return TopErr(U());
    TILE_LIST* body = d->body;
    PAGE_ENTRY copy = *Entry(l, page);
    // An untitled page's copy stays untitled; other names get the prefix and are cut to fit.
    if (MORVELL_UTIL::StrCmpi(copy.name, kUntitled) == 0) {
        Join(copy.name, sizeof copy.name, kUntitled, nullptr);
    } else {
        char name[kNameMax + 1];
        Join(name, sizeof name, kCopyOf, Entry(l, page)->name);
        Join(copy.name, sizeof copy.name, name, nullptr);
    }
    const int tt = TargetTile(d, l, target);
    copy.firstTile = int16_t(tt);
    // Runs before the insertions so that only tiles already there are renumbered. Later the copies
    // would be raised as well.
    AddToPages(body, tt, body->count, 1);
    int source = Entry(l, page)->firstTile;
    const int e = copy.tileCount;
    for (int i = 0; i < e; i++) {
        TILE_REF ref = {};
        Tile_CopyTileOut(body, &ref, source);
        if (Pending(U())) return Leave(U(), kSrcMoveCopy);
        if (!sameQsts) NewQuestionsFor(&ref);
        const int at = tt + i;
        if (Pending(U()) || !Tile_Insert(body, &ref, at, target, d->pageGraphics, d->owner, 0, 1)) {
            Tile_ClearRef(&ref, 1);
            return Leave(U(), kSrcMoveCopy);
        }
        SetPage(body, at, target);
        // Each copy put before the source pushes the source one further on.
        source += at <= source ? 2 : 1;
    }
    // Must come before the entry is inserted, or the new page at target, whose firstTile is
    // already right, would be shifted too.
    ShiftFirsts(l, target, l->pages, e);
    if (PageList_InsertEntry(l, target, &copy) == 0) d->pageCount = l->pages;
    PageInserted(body, target);
    return Changed(d, kSrcMoveCopy);
}

// A position past the end is brought back to pages + 1. The new page is empty and shares its
// firstTile with the page behind it, so no starts need shifting.
int Doc_InsertPage(DOCUMENT* d, int pos) {
    PAGE_LIST* l = PagedList(d, kSrcInsert);
    if (!l) return TopErr(U());
    if (pos < 1) return Fail(U(), kSrcInsert, 0xD005);
    TILE_LIST* body = d->body;
    Tile_ClearSel(body, d->owner);
    if (pos > l->pages) pos = l->pages + 1;
    const int first = TargetTile(d, l, pos);
    AddToPages(body, first, body->count, 1);
    InsertNamed(d, l, pos, kUntitled, first, 0);
    PageInserted(body, pos);
    MarkAll(d);
    return Changed(d, kSrcInsert);
}

int Doc_MoveSelToPage(DOCUMENT* d, int targetTile, int targetPage, int beside) {
    PAGE_LIST* l = PagedList(d, kSrcMoveSel);
    if (!l) return TopErr(U());
    TILE_LIST* body = d->body;
    if (targetTile <= 0 && targetPage <= 0) return Fail(U(), kSrcMoveSel, 0xD005);
    if (targetPage > l->pages || targetTile > body->count + 1)
        return Fail(U(), kSrcMoveSel, 0xD005);
    int first = 0, last = 0;
    if (!Tile_GetSelRange(body, &first, &last)) return 0;
    // A page alone means its first tile. Both together are accepted only for the spot just behind
    // the page's last tile: for a page with tiles 4 to 6, tile 7 alone would mean the next page. A
    // tile number past the body's end means the last page.
    if (targetTile <= 0) {
        targetTile = Entry(l, targetPage)->firstTile;
    } else if (targetPage > 0) {
        const PAGE_ENTRY* e = Entry(l, targetPage);
        if (targetTile != e->firstTile + e->tileCount) return Fail(U(), kSrcMoveSel, 0xD005);
    } else {
        targetPage = targetTile > body->count ? l->pages : PageOfTile(l, targetTile);
        if (targetPage == 0) return Fail(U(), kSrcMoveSel, 0xD005);
    }
    // Nothing is moved when the target lies within the selected range or, for beside, when the
    // selection begins right after the target tile.
    if (beside ? first == targetTile + 1 : (targetTile >= first && targetTile <= last)) return 0;
    int cursor = 0;
    int n;
    while ((n = Tile_NextSel(body, &cursor, 1)) > 0) {
        const int source = PageOfTile(l, n);
        if (source == 0 || source == targetPage) continue;
        SetPage(body, n, targetPage);
        Entry(l, targetPage)->tileCount++;
        Entry(l, source)->tileCount--;
        // A tile going from page 4 to page 2 raises the starts of pages 3 and 4 by one; going from
        // 2 to 4 it lowers them by one. Pages outside that span keep their starts.
        if (targetPage < source)
            ShiftFirsts(l, targetPage + 1, source, 1);
        else
            ShiftFirsts(l, source + 1, targetPage, -1);
    }
    Tile_MoveSel(body, targetTile, beside, d->owner, 1);
    if (Pending(U())) return Leave(U(), kSrcMoveSel);
    Proj_SetChanged(2);
    Proj_NotifyItemChanged(1, d->owner);
    Qst_OrderByCurQstnr();
    return Leave(U(), kSrcMoveSel);
}
