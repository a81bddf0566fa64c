// Grid merge and split over every questionnaire of the project.
#include "questionnaire/qst_merge.h"

#include <cstring>
#include <vector>

#include "project/doc.h"
#include "project/doclist.h"
#include "project/projchange.h"
#include "project/project.h"
#include "questionnaire/grid_build.h"
#include "questionnaire/qst_err.h"
#include "questionnaire/qst_gridedit.h"
#include "questionnaire/qst_store.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_rcd.h"
#include "tiles/tile_ref.h"
#include "tiles/tile_refs.h"

namespace {

// Applies one grid change to the project's records and then to the tiles of every questionnaire,
// so that both keep the same shape. Each public operation checks its arguments, marks the question
// kinds as changed, edits the grid record once and then walks the questionnaires to delete, widen,
// split or insert tiles. Tiles that become obsolete in a merge go before the record changes, while
// they can still be found by their old numbers. The shared error state is tested after each stage,
// and the question order is restored last.
constexpr uint16_t kSrcMerge = 0xD147;
constexpr uint16_t kSrcSplitRow = 0xD148;
constexpr uint16_t kSrcSplitRows = 0xD149;
constexpr uint16_t kSrcSplitCol = 0xD14A;

// The layout mark of a tile whose grid changed: re-layout from its position.
constexpr int kUpdFromHere = 4;

// One questionnaire of the walk.
struct QSTNR {
    int doc;
    TILE_LIST* body;
    TILE_LIST* pageGraphics;
};

// Every questionnaire once, from the active document round the list (in
// list order when the active one is not a questionnaire).
std::vector<QSTNR> Qstnrs(const DOC_LIST* docs) {
    // With 4 documents and document 3 active, the walk visits 3, 4, 1, 2. The list is taken once,
    // so the documents must stay in place while a caller works through it.
    std::vector<QSTNR> out;
    int n = docs->count;
    int start = docs->activeDoc >= 1 && docs->activeDoc <= n ? docs->activeDoc : 1;
    for (int i = 0; i < n; ++i) {
        int d = (start - 1 + i) % n + 1;
        DOCUMENT* doc = Proj_GetDoc(docs, d);
        if (doc && doc->body && Tile_ListType(doc->body) == TILE_LIST_QST)
            out.push_back({d, doc->body, doc->pageGraphics});
    }
    return out;
}

bool ActiveIsQstnr(const DOC_LIST* docs) {
    DOCUMENT* doc = Proj_GetDoc(docs, docs->activeDoc);
    return doc && doc->body && Tile_ListType(doc->body) == TILE_LIST_QST;
}

// Gives null for a slot that exists but is not flagged as in use, so a removed grid's number fails
// the range checks. Callers look the record up again just before an edit instead of holding the
// pointer for long.
GRID_RCD* GridInUse(QST_STORE* s, int g) {
    GRID_RCD* r = Qst_GridSlot(s, g);
    return r && (r->flags & GRID_F_IN_USE) ? r : nullptr;
}

void MarkKinds() {
    Qst_MarkKindsChanged(KIND_QST | KIND_QGROUP | KIND_GRID);
}

void OrderByCurQstnr() {
    if (!ScErr_Pending()) Qst_OrderByCurQstnr();
}

// The question tile (kind 4 or 5) that holds question q; the highest such
// index, 0 when none. Grid tiles are never taken for a question.
int QstTileOf(TILE_LIST* list, QST_STORE* s, int q) {
    // The scan runs to the end instead of stopping at the first match; that is what makes the
    // highest index win.
    int found = 0;
    for (int i = 1; i <= list->count; ++i) {
        int k = Tile_GetKindAt(list, i);
        if (k != TILE_KIND_QST && k != TILE_KIND_QST_BOXES) continue;
        TILE_REF r{};
        if (Tile_GetRef(list, &r, i, s) && Tile_GetQstNum(&r) == q) found = i;
    }
    return found;
}

bool IsGridTileOf(TILE_LIST* list, int i, int g) {
    if (Tile_GetKindAt(list, i) != TILE_KIND_GRID) return false;
    // Tile numbers start at 1 while the tiles array starts at 0.
    const auto* t = static_cast<const TILE_GRID*>(list->tiles[i - 1].rcd);
    return t && t->gridNum == g;
}

// Tile n of a list as a reference of the project's store.
TILE_REF GridTileAt(TILE_LIST* list, int n) {
    TILE_REF r{};
    Tile_GetRef(list, &r, n, Qst_ProjectStore());
    return r;
}

// Every grid tile of grid g in every questionnaire gets the added rows and
// is marked for layout from its place.
void WidenTiles(uint16_t src, const DOC_LIST* docs, int g, int added, bool gridRows) {
    for (const QSTNR& q : Qstnrs(docs)) {
        for (int i = 1; i <= q.body->count; ++i) {
            if (!IsGridTileOf(q.body, i, g)) continue;
            TILE_REF r = GridTileAt(q.body, i);
            // Rows that came from another grid and rows made from listed questions have separate
            // append calls, so the flag must match the way the record was changed.
            if (gridRows)
                Grid_TileAppendMergedRows(&r, added);
            else
                Grid_TileAppendRows(&r, added);
            Tile_MarkUpdFrom(q.body, i, kUpdFromHere, q.doc);
            if (QErr_Exit(src)) return;
        }
    }
}

// Deletes the question tile of each listed question in one questionnaire;
// gives how many went, with the lowest place and the first one's page.
int DeleteQstTiles(const QSTNR& q, QST_STORE* s, const int16_t* list, int* lowest, int* page) {
    // list[0] is the count and the question numbers start at list[1]. Each tile is looked up
    // afresh, because the deletion before it may have moved the rest. With tiles deleted at places
    // 7 and then 5, lowest ends as 5.
    int deleted = 0;
    for (int k = 1; k <= list[0] && !ScErr_Pending(); ++k) {
        int t = QstTileOf(q.body, s, list[k]);
        if (!t) continue;
        // The page must be read before the deletion, while t still names the tile. It belongs to
        // the first listed question that has a tile, and stays as the caller set it for a list
        // without pages.
        if (!deleted && Tile_IsPagedList(q.body, q.doc)) *page = Tile_GetPageOf(q.body, t);
        if (!deleted || t < *lowest) *lowest = t;
        Tile_Delete(q.body, t, q.pageGraphics, q.doc, 0);
        ++deleted;
    }
    return deleted;
}

// The checks every operation makes first: a document list, a store, an
// existing grid.
bool Common(uint16_t src, DOC_LIST* docs, QST_STORE** s) {
    // The grid number is tested by each caller, because a merge with a equal to 0 has no grid yet.
    if (!docs) {
        QErr_Report(src, MVERR_NULL_OBJECT);
        return false;
    }
    *s = Qst_ProjectStore();
    if (!*s) {
        QErr_Report(src, MVERR_NULL_OBJECT);
        return false;
    }
    return true;
}

int SplitAt(uint16_t src, DOC_LIST* docs, int g, const char* name1, const char* name2, int at,
            int* dropped, bool byCol) {
    if (QErr_Enter(src)) return 1;
    // Cleared ahead of the other checks, so a call refused by them still leaves a defined result.
    // It becomes 1 once the split of a tile in at least one questionnaire reports a drop.
    if (dropped) *dropped = 0;
    QST_STORE* s = nullptr;
    if (!Common(src, docs, &s)) return 1;
    if (!name1 || !name2) {
        QErr_Report(src, MVERR_NULL_ARG);
        return 1;
    }
    GRID_RCD* grid = GridInUse(s, g);
    if (!grid) {
        QErr_Report(src, MVERR_RANGE);
        return 1;
    }
    if (byCol) MarkKinds();
    // The record pointer must not be used after this call, since the store's grid block may have
    // moved; the tiles are handled through the numbers g and second.
    int second = byCol ? Grid_SplitAtCol(grid, g, name1, name2, at)
                       : Grid_SplitAtRow(grid, g, name1, name2, at);
    // Set ahead of the error test, so a row split that failed part-way is marked as changed too.
    if (!byCol) MarkKinds();
    if (QErr_Exit(src)) return 1;
    for (const QSTNR& q : Qstnrs(docs)) {
        int t = Tile_FindGrid(q.body, g);
        if (QErr_Exit(src)) return 1;
        if (!t) continue;
        TILE_REF r = GridTileAt(q.body, t);
        int d = 0;
        if (byCol)
            Grid_TileSplitCols(&r, q.doc, q.body, t, at, second, &d);
        else
            Grid_TileSplitRows(&r, q.doc, q.body, t, at, second, &d);
        if (d && dropped) *dropped = 1;
        if (QErr_Exit(src)) return 1;
    }
    OrderByCurQstnr();
    return QErr_Exit(src) ? 1 : 0;
}

} // namespace

// The case follows from c and a: c not 0 joins two grids, otherwise a not 0 adds the listed
// questions, otherwise a new grid is made. The list may be null only when grids are joined.
int Grid_MergeInDocs(DOC_LIST* docs, int a, const char* name, const int16_t* list, int c,
                     int rowsAdded, int cols, int stepOrder) {
    const uint16_t src = kSrcMerge;
    if (QErr_Enter(src)) return 1;
    QST_STORE* s = nullptr;
    if (!Common(src, docs, &s)) return 1;
    if (!name || (!c && !list)) {
        QErr_Report(src, MVERR_NULL_ARG);
        return 1;
    }
    // A positive cols keeps the division for a new grid valid, and the bound on list[0] limits the
    // loops over the list. A grid cannot be merged into itself, as its record is removed at the
    // end.
    if (!ActiveIsQstnr(docs) || cols <= 0 || (a && !GridInUse(s, a)) ||
        (list && (list[0] < 0 || list[0] > kQstMax)) || (c && (!a || c == a || !GridInUse(s, c)))) {
        QErr_Report(src, MVERR_RANGE);
        return 1;
    }
    MarkKinds();
    if (Proj_Get()) Proj_SetChanged(PROJ_CHG_STRUCT);

    if (c) {
        // Grid c into grid a: its tiles go, its rows join grid a, and its
        // record goes too, so that no question is held by two grids.
        for (const QSTNR& q : Qstnrs(docs)) {
            int t = Tile_FindGrid(q.body, c);
            if (t) Tile_Delete(q.body, t, q.pageGraphics, q.doc, 0);
            if (QErr_Exit(src)) return 1;
        }
        // Grid c must still exist here because its rows are read; only afterwards is it removed
        // and the questions of grid a linked.
        Grid_AppendGrid(GridInUse(s, a), a, c, name);
        if (QErr_Exit(src)) return 1;
        Grid_Remove(s, c);
        Grid_LinkQsts(s, a);
        if (QErr_Exit(src)) return 1;
        WidenTiles(src, docs, a, rowsAdded, true);
    } else if (a) {
        for (const QSTNR& q : Qstnrs(docs)) {
            int lowest = 0, page = 0;
            // The place and page are not needed here, since the existing tiles of grid a take the
            // rows where they stand.
            DeleteQstTiles(q, s, list, &lowest, &page);
            if (QErr_Exit(src)) return 1;
        }
        Grid_AddQsts(GridInUse(s, a), a, rowsAdded, list, stepOrder, name);
        if (QErr_Exit(src)) return 1;
        WidenTiles(src, docs, a, rowsAdded, false);
    } else {
        // Kept outside the loop, so the number one build leaves here is what the next
        // questionnaire's build starts from.
        int grid = 0;
        // 12 questions in 4 columns give 3 rows; rowsAdded plays no part in this case.
        int rows = list[0] / cols;
        for (const QSTNR& q : Qstnrs(docs)) {
            int lowest = 0, page = 0;
            // A questionnaire that showed none of the questions gets no grid tile. A failure can
            // also give 0, hence the error test before moving on.
            if (!DeleteQstTiles(q, s, list, &lowest, &page)) {
                if (QErr_Exit(src)) return 1;
                continue;
            }
            DOCUMENT* doc = Proj_GetDoc(docs, q.doc);
            TILE_REF ref;
            Tile_NewRef(&ref, TILE_KIND_GRID, 1, doc, s);
            if (QErr_Exit(src)) return 1;
            // list + 1 steps over the count to the first question number.
            Grid_BuildFromQsts(&ref, &grid, rows, cols, list + 1, stepOrder == 1, name, doc);
            if (!ScErr_Pending())
                Tile_Insert(q.body, &ref, lowest, page, q.pageGraphics, q.doc, 0, 0);
            // The reference is cleared only when the build or the insertion failed; after a
            // success it is left untouched.
            if (ScErr_Pending()) Tile_ClearRef(&ref, 1);
            if (QErr_Exit(src)) return 1;
        }
    }
    OrderByCurQstnr();
    return QErr_Exit(src) ? 1 : 0;
}

int Grid_SplitAtRowInDocs(DOC_LIST* docs, int g, const char* name1, const char* name2, int row,
                          int* dropped) {
    return SplitAt(kSrcSplitRow, docs, g, name1, name2, row, dropped, false);
}

int Grid_SplitAtColInDocs(DOC_LIST* docs, int g, const char* name1, const char* name2, int col,
                          int* dropped) {
    return SplitAt(kSrcSplitCol, docs, g, name1, name2, col, dropped, true);
}

int Grid_SplitRowsInDocs(DOC_LIST* docs, int g, const char* name, const uint8_t* rowBits) {
    const uint16_t src = kSrcSplitRows;
    if (QErr_Enter(src)) return 1;
    QST_STORE* s = nullptr;
    if (!Common(src, docs, &s)) return 1;
    if (!name) {
        QErr_Report(src, MVERR_NULL_ARG);
        return 1;
    }
    GRID_RCD* grid = GridInUse(s, g);
    if (!grid || !rowBits) {
        QErr_Report(src, MVERR_RANGE);
        return 1;
    }
    MarkKinds();
    // Read before the edit, because the record may be gone once the last row is removed.
    int oldCols = grid->cols;
    std::vector<int16_t> rowMap(kQstMax);
    int oldRows = 0;
    int16_t* oldMatrix = nullptr;
    // With 4 rows and only bit 1 set, the map becomes 1, 0, 2, 3. The result is not needed: even
    // when the grid itself was removed, its tiles are found by number and converted with the old
    // matrix.
    Grid_RemoveRows(grid, g, name, rowBits, rowMap.data(), &oldRows, &oldMatrix);
    for (const QSTNR& q : Qstnrs(docs)) {
        // Leaves the loop instead of the function, so that the old matrix is still freed below.
        if (ScErr_Pending()) break;
        int t = Tile_FindGrid(q.body, g);
        if (ScErr_Pending() || !t) continue;
        TILE_REF r = GridTileAt(q.body, t);
        Grid_TileSplitToQsts(&r, q.doc, q.body, t, rowMap.data(), oldRows, oldCols, oldMatrix);
    }
    QSho_Free(oldMatrix);
    OrderByCurQstnr();
    return QErr_Exit(src) ? 1 : 0;
}
