#include "project/curqst.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/ui/seam.h"
#include "platform/ui/system.h"
#include "project/docaccess.h"
#include "project/docnotice.h"
#include "project/docops.h"
#include "project/projchange.h"
#include "project/projutil.h"
#include "questionnaire/grid_build.h"
#include "questionnaire/grid_tile.h"
#include "questionnaire/qst_ansarea.h"
#include "questionnaire/qst_store.h"
#include "tiles/tile_access.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_ref.h"

using namespace projutil;

namespace {

enum : uint16_t { kSrcSetCur = 0x5222, kSrcImplicit = 0x5223 };

MORVELL_UTIL* U() {
    return DocSet_Util();
}

// The questions a grid holds, in its own order (cells column by column, then
// the extra question).
std::vector<int> GridQsts(const GRID_RCD* g) {
    std::vector<int> out;
    int pos = 0, q = 0;
    while (g && Grid_NextQst(g, &pos, &q, 0))
        out.push_back(q);
    return out;
}

// What one questionnaire uses, in the order of step 2: the login slots, then
// the body tiles.
struct USES {
    std::vector<uint8_t> qst;  // by question number: met
    std::vector<uint8_t> grid; // by grid number: met
    std::vector<int> order;    // question numbers in the order of first use
    bool outOfOrder = false;
    int lastTileMax = 0; // highest question of the last body tile
    bool hasTiles = false;
};

// Walks the uses; false after a duplicate that is not allowed (reported).
bool WalkUses(MORVELL_UTIL* u, const DOCUMENT* d, QST_STORE* s, bool shared, USES& w) {
    const int nq = Qst_Count(s);
    w.qst.assign(size_t(nq) + 1, 0);
    w.grid.assign(size_t(s->gridSlots > 0 ? s->gridSlots : 0) + 1, 0);
    auto use = [&](int q, bool login) -> int { // 1 used, 0 passed over, -1 error
        if (q < 1 || q > nq) return 0;
        if (w.qst[size_t(q)]) {
            if (login || !shared) {
                Report(u, kSrcSetCur, 0xD011);
                return -1;
            }
            return 0;
        }
        w.qst[size_t(q)] = 1;
        w.order.push_back(q);
        if (!w.outOfOrder && q != int(w.order.size())) w.outOfOrder = true;
        return 1;
    };
    if (const WEB_SETTINGS* web = Doc_WebSettings(d)) {
        int slots[3] = {};
        Doc_GetLoginQsts(web, slots);
        for (int q : slots)
            if (q > 0 && use(q, true) < 0) return false;
    }
    TILE_LIST* body = d->body;
    for (int t = 1; body && t <= body->count; t++) {
        TILE_REF ref;
        Tile_GetRef(body, &ref, t, s);
        const int kind = Tile_GetKind(&ref);
        w.hasTiles = true;
        w.lastTileMax = 0;
        if (kind == 4 || kind == 5) {
            const int q = Tile_GetQstNum(&ref);
            w.lastTileMax = q;
            if (use(q, false) < 0) return false;
        } else if (kind == 2 && ref.grid) {
            const int g = ref.grid->gridNum;
            const GRID_RCD* rcd = Qst_GridSlot(s, g);
            if (g >= 1 && g < int(w.grid.size())) {
                if (w.grid[size_t(g)]) {
                    if (!shared) return Report(u, kSrcSetCur, 0xD011), false;
                    continue;
                }
                w.grid[size_t(g)] = 1;
            }
            for (int q : GridQsts(rcd)) {
                w.lastTileMax = std::max(w.lastTileMax, q);
                if (use(q, false) < 0) return false;
            }
        }
        if (Pending(u)) return false;
    }
    return true;
}

bool GridUsedBy(const USES& w, int g) {
    return g >= 1 && g < int(w.grid.size()) && w.grid[size_t(g)];
}

// Step 3: a grid the questionnaire does not use whose questions are not
// consecutive in grid order.
bool HasSplitGrid(QST_STORE* s, const USES& w) {
    for (int g = 1; g <= s->gridSlots; g++) {
        const GRID_RCD* rcd = Qst_GridSlot(s, g);
        if (!rcd || !(rcd->flags & GRID_F_IN_USE) || GridUsedBy(w, g)) continue;
        const std::vector<int> qs = GridQsts(rcd);
        for (size_t i = 1; i < qs.size(); i++)
            if (qs[i] != qs[i - 1] + 1) return true;
    }
    return false;
}

// The store's questions followed through the moves and deletions of one run:
// ids[p - 1] is the number that the question now at p had when the run began.
struct MIRROR {
    std::vector<int> ids;
    int PosOf(int id) const {
        auto it = std::find(ids.begin(), ids.end(), id);
        return it == ids.end() ? 0 : int(it - ids.begin()) + 1;
    }
    void Move(int to, int from) { // as Qst_Move
        const int n = int(ids.size());
        if (to < 1 || to > n) to = n + 1;
        if (to == from) return;
        const int id = ids[size_t(from - 1)];
        ids.erase(ids.begin() + (from - 1));
        const int at = from < to ? to - 1 : to;
        ids.insert(ids.begin() + (at - 1), id);
    }
    void Remove(int at) { ids.erase(ids.begin() + (at - 1)); }
};

bool Deletable(DOC_LIST* l, QST_STORE* s, int q) {
    const QST_RCD* r = Qst_Get(s, q);
    if (!r) return false;
    return !(r->flags & QST_F_ANSWERED) && r->grid == 0 && !Qst_IsRoleQst(s, q) &&
           !Proj_IsQstUsedByLogins(l, q);
}

// Step 5: the questions of each grid the questionnaire does not use that lie
// above the limit are gathered into one block in grid order.
bool GatherGrids(QST_STORE* s, const USES& w, int limit, MORVELL_UTIL* u) {
    bool changed = false;
    // Each pass leaves every grid it meets in one block; the pass after the
    // last that moved anything finds nothing to move. The bound only guards
    // against grids that share questions.
    for (int pass = 0; pass < 2 * kQstMax; pass++) {
        bool moved = false;
        for (int q = Qst_Count(s); q > limit && !Pending(u);) {
            const QST_RCD* r = Qst_Get(s, q);
            const int g = r ? r->grid : 0;
            if (g <= 0 || GridUsedBy(w, g)) {
                q--;
                continue;
            }
            const std::vector<int> qs = GridQsts(Qst_GridSlot(s, g));
            int mark = q + 1;
            for (size_t i = qs.size(); i-- > 0 && !Pending(u);) {
                // Numbers follow each move: read the grid's question again.
                const std::vector<int> now = GridQsts(Qst_GridSlot(s, g));
                const int x = i < now.size() ? now[i] : 0;
                if (x <= 0) break;
                if (x != mark - 1) {
                    Qst_Move(s, mark, x);
                    moved = changed = true;
                }
                mark--;
            }
            q = mark - 1;
        }
        if (!moved || Pending(u)) break;
    }
    return changed;
}

} // namespace

int Proj_CountQstsToDrop(DOC_LIST* l) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSetCur) || !l || (l->options & DOCLIST_OPT_KEEP_UNUSED)) return 0;
    int n = l->curQstnr;
    if (n == 0 && !Proj_NextDoc(l, &n, DOC_QSTNR)) return 0;
    const DOCUMENT* d = Proj_GetDoc(l, n);
    QST_STORE* s = Qst_ProjectStore();
    if (!d || Doc_Kind(d) != DOC_QSTNR || !s) return 0;
    USES w;
    if (!WalkUses(u, d, s, (l->options & DOCLIST_OPT_SHARED_QSTS) != 0, w)) {
        Leave(u, kSrcSetCur);
        return 0;
    }
    int count = 0;
    for (int q = 1; q <= Qst_Count(s); q++)
        if (!w.qst[size_t(q)] && Deletable(l, s, q)) ++count;
    return count;
}

int Proj_SetCurQstnr(DOC_LIST* l, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSetCur)) return 0;
    if (!l) return Fail(u, kSrcSetCur, 0xD003), 0;
    if (n == 0) n = l->curQstnr;
    if (n == 0 && !Proj_NextDoc(l, &n, DOC_QSTNR)) n = 0;
    const DOCUMENT* d = Proj_GetDoc(l, n);
    if (!d || Doc_Kind(d) != DOC_QSTNR) return Fail(u, kSrcSetCur, 0xD005), 0;
    l->curQstnr = int16_t(n);
    QST_STORE* s = Qst_ProjectStore();
    if (!s) return 0;

    const bool keep = (l->options & DOCLIST_OPT_KEEP_UNUSED) != 0;
    USES w;
    const bool walked = WalkUses(u, d, s, (l->options & DOCLIST_OPT_SHARED_QSTS) != 0, w);
    if (!walked) return Leave(u, kSrcSetCur), 0;
    const bool split = HasSplitGrid(s, w);

    // The order is brought into line when the uses are out of order, and,
    // while unused questions are not kept, whenever the questionnaire leaves
    // some question of the store unused.
    bool changed = false;
    const int used = int(w.order.size());
    if (w.outOfOrder || (!keep && used < Qst_Count(s))) {
        MIRROR m;
        for (int q = 1; q <= Qst_Count(s); q++)
            m.ids.push_back(q);
        int end = Qst_Count(s) + 1;
        for (int q = Qst_Count(s); q >= 1 && !Pending(u); q--) {
            const int id = m.ids[size_t(q - 1)];
            if (w.qst[size_t(id)]) continue;
            if (!keep && Deletable(l, s, q)) {
                Qst_Remove(s, q);
                if (!Pending(u)) m.Remove(q);
                changed = true;
            } else if (q != end - 1) {
                Qst_Move(s, end, q);
                if (!Pending(u)) m.Move(end, q);
                changed = true;
            }
            end--;
        }
        for (int k = used; k >= 1 && !Pending(u); k--) {
            const int at = m.PosOf(w.order[size_t(k - 1)]);
            if (at == 0 || at == k) continue;
            Qst_Move(s, k + 1, at);
            if (!Pending(u)) m.Move(k + 1, at);
            changed = true;
        }
    }
    if (split && !Pending(u)) {
        // The limit in the numbers the last tile has now.
        int limit = 1;
        if (w.hasTiles) {
            limit = 0;
            TILE_LIST* body = d->body;
            TILE_REF ref;
            Tile_GetRef(body, &ref, body->count, s);
            const int kind = Tile_GetKind(&ref);
            if (kind == 4 || kind == 5) limit = Tile_GetQstNum(&ref);
            if (kind == 2 && ref.grid)
                for (int q : GridQsts(Qst_GridSlot(s, ref.grid->gridNum)))
                    limit = std::max(limit, q);
        }
        if (GatherGrids(s, w, limit, u)) changed = true;
    }
    if (changed) {
        Proj_SetChanged(PROJ_CHG_STRUCT);
        Proj_MarkKindsChanged(l, KIND_DOC | KIND_QST | KIND_GRID);
    }
    Leave(u, kSrcSetCur);
    return changed ? 1 : 0;
}

int Proj_IsQstUsedByLogins(DOC_LIST* l, int q) {
    if (q <= 0 || !l) return 0;
    int n = 0;
    while (Proj_NextDoc(l, &n, DOC_QSTNR)) {
        DOCUMENT* d = Proj_GetDoc(l, n);
        if (!d->qstnr) continue;
        if (KIOSK_SETTINGS* k = d->qstnr->kiosk)
            for (int i = 0; i < 4; i++)
                if (*Kiosk_LinkedQst(k, i) == q) return 1;
        const WEB_SETTINGS* w = d->qstnr->web;
        if (!w || !Web_IsPagedMode(Web_SurveyMode(w))) continue;
        if (Doc_LoginSessionQst(w) == q) return 1;
        if (w->login && (w->login->nameQuestion == q || w->login->idQuestion == q)) return 1;
    }
    return 0;
}

namespace {

constexpr int kMaxGridCols = 10;

// One first-row tile of a run: what later rows must match.
struct GRID_COL {
    int scale;
    int width;
    int layout;
    bool hasArea;
    uint32_t areaFlags;
};

struct IMPLICIT_SCAN {
    DOCUMENT* d;
    int doc;
    QST_STORE* s;
    int slot; // the document's language slot
};

bool IsQstTile(int kind) {
    return kind == 4 || kind == 5;
}

// Whether tile n continues the row of the tile before it.
bool ContinuesRow(const IMPLICIT_SCAN& sc, int n) {
    TILE_REF ref;
    Tile_GetRef(sc.d->body, &ref, n, sc.s);
    return Tile_GetKind(&ref) != 2 && Tile_GetBeside(&ref);
}

int NextRowStart(const IMPLICIT_SCAN& sc, int n) {
    while (n <= sc.d->body->count && n > 1 && ContinuesRow(sc, n))
        n++;
    return n;
}

GRID_COL ColOf(const IMPLICIT_SCAN& sc, TILE_REF& ref) {
    GRID_COL c = {};
    const QST_RCD* q = Qst_Get(sc.s, Tile_GetQstNum(&ref));
    c.scale = q ? q->scale : 0;
    c.width = Tile_GetWidth(&ref);
    c.layout = Qst_AnsAreaLayout(&ref);
    c.hasArea = ref.ans != nullptr;
    c.areaFlags = ref.ans ? ref.ans->flags : 0;
    c.areaFlags &= 0xF000;
    return c;
}

// A tile of the first row, in column col.
bool FirstRowTileOk(const IMPLICIT_SCAN& sc, TILE_REF& ref, int col) {
    if (!IsQstTile(Tile_GetKind(&ref)) || col >= kMaxGridCols) return false;
    if (!Qst_AnsAreaIsRightOfText(&ref)) return false;
    if (col > 0) {
        const char* t = Qst_GetText(Qst_Get(sc.s, Tile_GetQstNum(&ref)), sc.slot, 1);
        if (t && *t) return false;
    }
    return true;
}

bool LaterTileOk(const IMPLICIT_SCAN& sc, TILE_REF& ref, int col, const GRID_COL* cols, int ncols) {
    if (col >= ncols || !IsQstTile(Tile_GetKind(&ref))) return false;
    const GRID_COL c = ColOf(sc, ref);
    const GRID_COL& f = cols[col];
    return c.scale == f.scale && c.width == f.width && c.layout == f.layout &&
           c.hasArea == f.hasArea && (!c.hasArea || c.areaFlags == f.areaFlags);
}

// Replaces rows x cols question tiles from tile first by one grid tile.
void MakeGrid(const IMPLICIT_SCAN& sc, int first, int rows, int cols, int downFromTop) {
    MORVELL_UTIL* u = U();
    static const char* const kLabels[kMaxGridCols] = {
        "Column 1", "Column 2", "Column 3", "Column 4", "Column 5",
        "Column 6", "Column 7", "Column 8", "Column 9", "Column 10"};
    static const char* const kSingle[1] = {""};
    TILE_LIST* body = sc.d->body;
    TILE_REF ref;
    Tile_NewRef(&ref, 2, 1, sc.d, sc.s);
    if (Pending(u)) return;
    // The first row's tiles give the columns' settings.
    std::vector<int> firsts;
    std::vector<TILE_REF> models(size_t(cols), TILE_REF{});
    std::vector<TILE_REF*> modelRefs;
    for (int c = 0; c < cols; ++c) {
        firsts.push_back(first + c);
        Tile_GetRef(body, &models[size_t(c)], first + c, sc.s);
        modelRefs.push_back(&models[size_t(c)]);
    }
    const int rc = Grid_TileFromQstTiles(&ref, rows, cols, body, firsts.data(),
                                         cols >= 2 ? kLabels : kSingle, modelRefs.data(), sc.d);
    if (rc || Pending(u)) {
        if (!Pending(u)) Report(u, kSrcImplicit, uint16_t(rc));
        Tile_ClearRef(&ref, 1);
        return;
    }
    Proj_SetChanged(PROJ_CHG_STRUCT);
    Tile_Insert(body, &ref, first, 0, sc.d->pageGraphics, sc.doc, 0, 0);
    for (int k = 0; k < rows * cols && !Pending(u); k++)
        Tile_Delete(body, first + 1, sc.d->pageGraphics, sc.doc, 0);
    if (Pending(u)) return;
    TILE_REF grid;
    Tile_GetRef(body, &grid, first, sc.s);
    Tile_SetDownFromTop(&grid, downFromTop);
    Grid_TileSetOptFlagA(&grid, 1);
    Grid_TileSetNoExtraQst(&grid, 1);
    Grid_TileSetExtraCellNum(&grid, rows * cols);
}

// One run from row start t; gives where the scan goes on.
int ScanRun(const IMPLICIT_SCAN& sc, int t) {
    TILE_LIST* body = sc.d->body;
    const int count = body->count;
    GRID_COL cols[kMaxGridCols] = {};
    int ncols = 0, i = t;
    TILE_REF ref;
    Tile_GetRef(body, &ref, t, sc.s);
    const int downFromTop = Tile_GetDownFromTop(&ref);
    // The first row fixes the columns.
    for (; i <= count && (i == t || ContinuesRow(sc, i)); i++) {
        Tile_GetRef(body, &ref, i, sc.s);
        if (!FirstRowTileOk(sc, ref, ncols)) return NextRowStart(sc, i + 1);
        cols[ncols++] = ColOf(sc, ref);
    }
    int rows = 1;
    while (i <= count) {
        const int start = i;
        int c = 0;
        bool failed = false;
        for (; i <= count && (i == start || ContinuesRow(sc, i)); i++, c++) {
            Tile_GetRef(body, &ref, i, sc.s);
            if (!LaterTileOk(sc, ref, c, cols, ncols)) {
                failed = true;
                break;
            }
        }
        if (failed) {
            if (rows < 2) return NextRowStart(sc, i + 1);
            break;
        }
        if (c != ncols) {
            // A short row ends the run; a run may start at the row after it.
            if (rows < 2) return i;
            break;
        }
        rows++;
    }
    if (rows < 2) return i;
    MakeGrid(sc, t, rows, ncols, downFromTop);
    return t + 1;
}

} // namespace

int Proj_ConvertImplicitGrids(DOC_LIST* l) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcImplicit)) return TopErr(u);
    if (!l) return Fail(u, kSrcImplicit, 0xD003);
    const int qstnrs = Proj_CountQstnrs(l);
    if (qstnrs == 0) return 0;
    if (qstnrs >= 2) {
        char text[400];
        std::snprintf(
            text, sizeof text,
            "There are %d questionnaires in this project which can cause complex overlaps "
            "of question grids.  Rather than attempt to turn implicit 2.0 grids into "
            "explict 4.0 ones they are being left as standalone questions.\r\n\r\n"
            "Please use the Edit menu Merge into Grid to set them up as you wish.",
            qstnrs);
        pui::MessageBox(nullptr, text, ".sva to .zq5 Conversion", pui::kMbIconWarning);
        return 0;
    }
    int n = 0;
    Proj_NextDoc(l, &n, DOC_QSTNR);
    IMPLICIT_SCAN sc = {Proj_GetDoc(l, n), n, Qst_ProjectStore(), 0};
    if (!sc.d->body || !sc.s) return 0;
    PROJECT* p = Proj_Get();
    const LANG_TABLE* langs = p ? static_cast<const LANG_TABLE*>(p->slot[PS_LANG]) : nullptr;
    const int slot = langs ? Lang_GetSlotOfLang(langs, sc.d->language) : -1;
    sc.slot = slot < 0 ? 0 : slot;
    {
        pui::WaitCursor wait;
        for (int t = 1; t <= sc.d->body->count && !Pending(u);)
            t = ScanRun(sc, t);
    }
    return Leave(u, kSrcImplicit);
}
