// Skips, branches and gotos of the form being typed, and the answer
// positions of answer entry.
#include <algorithm>
#include <cstring>

#include "answers/ans_access.h"
#include "answers_ui/ent_session.h"
#include "app/docwnd.h"
#include "appstate/appglob.h"
#include "editing/view_mouse.h"
#include "platform/ui/ui.h"
#include "project/docaccess.h"
#include "project/doclist.h"
#include "project/pagearr.h"
#include "project/pagelist.h"
#include "project/projutil.h"
#include "questionnaire/grid_tile.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "render/fmt_progress.h"
#include "tiles/skip.h"
#include "tiles/skip_check.h"
#include "tiles/tile_access.h"
#include "tiles/tile_refs.h"

using namespace projutil;

namespace {

// The high byte is the session's error module, 0x6A; the low byte tells which of the three
// functions below reported the error.
constexpr uint16_t kSrcCalc = 0x6A10;
constexpr uint16_t kSrcCanEnter = 0x6A11;
constexpr uint16_t kSrcNextPos = 0x6A12;

// One bit per document: the paged-survey warning was shown this session.
uint8_t gWarned[1001];

MORVELL_UTIL* U() {
    MORVELL_UTIL* u = App_GetUtil();
    return u ? u : MORVELL_UTIL::Registered();
}

// The 1001 bytes hold 8008 bits, hence the bound: document 10 is byte 1, bit 2. A number outside
// the range reads as not warned, and SetWarned ignores it.
bool Warned(int d) {
    return d >= 0 && d < 8008 && (gWarned[d / 8] & (1u << (d % 8)));
}
void SetWarned(int d) {
    if (d >= 0 && d < 8008) gWarned[d / 8] = uint8_t(gWarned[d / 8] | (1u << (d % 8)));
}

// The document whose tiles the skip states describe: the answer-entry copy
// of questionnaire d while the copies exist, else d itself.
DOCUMENT* SkipDoc(int d) {
    DOC_LIST* l = App_DocList();
    if (l && l->entryDocs && d >= 1 && d <= l->count && l->entryDocs[d - 1].doc)
        return l->entryDocs[d - 1].doc;
    return Proj_GetDoc(l, d);
}

// Returns 0 when the tile can't be resolved. Walk::Mark is called with ranges that start at 1 or
// above, so such a tile is never marked.
int TilePage(TILE_LIST* list, int t) {
    TILE_REF r;
    if (!Tile_GetRef(list, &r, t, Qst_ProjectStore())) return 0;
    TILE_POS p{};
    Tile_GetPos(&r, &p);
    return p.page;
}

// The answer codes the source answer opens: its code (0 unanswered) for a
// single answer, each chosen box's code for a multi-answer checkbox.
int SourceCodes(const SKIP_RCD* r, int n, int* codes, int* count) {
    *count = 0;
    const SCALE_RCD* sc = nullptr;
    int code = 0;
    uint8_t bits[32] = {};
    const int rc = Skip_GetAnswerCode(r, n, &sc, &code, bits);
    // A failure can arrive as a return code or only as an error pending in the utility; both must
    // stop the walk before the codes are used.
    if (rc || Pending(U())) return rc ? rc : TopErr(U());
    const bool multi = sc && Scale_Kind(sc) == SC_CHECKBOX && Scale_IsMulti(sc);
    bool any = false;
    for (uint8_t b : bits)
        any = any || b;
    // A single answer, and a multi-answer checkbox with nothing ticked, pass on the one code as it
    // was delivered.
    if (!multi || !any) {
        codes[(*count)++] = code;
        return 0;
    }
    auto bit = [&](int i) { return i >= 0 && i < 256 && (bits[i / 8] & (1u << (i % 8))); };
    // Box k sits at bit k - 1. Stopping at 258 codes leaves room for the two special codes in the
    // caller's array of 260.
    const int boxes = Scale_GetBoxCount(sc);
    for (int k = 1; k <= boxes && *count < 258; ++k)
        if (bit(k - 1)) codes[(*count)++] = k;
    // The N/A bit follows the boxes and the Other bit follows that. The position moves on whenever
    // the scale has N/A, ticked or not: with 5 boxes and both extras, bit 5 gives 253 and bit 6
    // gives 254; without N/A, Other is bit 5.
    int next = boxes;
    if (Scale_HasNa(sc) && bit(next++)) codes[(*count)++] = 253;
    if (Scale_HasOther(sc) && bit(next)) codes[(*count)++] = 254;
    return 0;
}

// Marks units a..b (tiles or pages) with value v through the mapping of
// units to tiles.
struct Walk {
    int16_t* states;
    int tiles;
    TILE_LIST* list;
    bool paged;
    std::vector<int> pageOf; // tile -> page (paged only)

    // Serves both to close and to reopen: a skip number closes the tiles, 0 opens them again, so a
    // later call overrides an earlier one. On a paged survey one unit covers each tile of that
    // page. An empty range (b below a) changes nothing.
    void Mark(int a, int b, int v) {
        for (int t = 1; t <= tiles; ++t) {
            const int unit = paged ? pageOf[size_t(t)] : t;
            if (unit >= a && unit <= b) states[t - 1] = int16_t(v);
        }
    }
};

} // namespace

// Ent_CalcSkips leaves the skips of a warned document out, so marks left from an earlier session
// would silence them in the new one without a message.
void Ent_ClearSkipWarnings() {
    std::memset(gWarned, 0, sizeof gWarned);
}

bool Ent_TileSkipped(const ENTRY_SESSION* s, int t) {
    if (!s || !s->skips || t < 1) return false;
    MORVELL_UTIL* u = U();
    // The block holds two bytes per tile, so tile 5 needs at least 10. A tile beyond the block
    // counts as not skipped.
    if (long(t) * 2 > Size(u, s->skips)) return false;
    return s->skips[t - 1] > 0;
}

int Ent_FormSkipsQuestion(int q) {
    ENTRY_SESSION* s = Ent_Session();
    DOCUMENT* d = Ans_GetEntryDoc(s);
    if (!d || !d->body || !s->skips) return 0;
    // A question that no tile of the entry copy shows gives tile 0 and counts as not skipped.
    const int t = Tile_FindQst(d->body, q);
    return t && Ent_TileSkipped(s, t) ? 1 : 0;
}

// Fills the block with one value per body tile: 0 for open, otherwise the number of the skip that
// passes the tile over. It walks the units (tiles, or pages of a paged survey) from the first,
// reads the answer of form n at each skip and jumps ahead as a respondent would. The block belongs
// to the caller and is allocated or enlarged here as needed.
int Ent_CalcSkips(ENTRY_SESSION* s, int n, int d, int16_t** block) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCalc)) return TopErr(u);
    if (!block) return Fail(u, kSrcCalc, 0xD002);
    if (!s) return Fail(u, kSrcCalc, 0xD003);
    DOCUMENT* doc = SkipDoc(d);
    TILE_LIST* list = doc ? doc->body : nullptr;
    if (!list) return 0;
    const int c = list->count;
    const bool any = Skip_HasAny(list);
    // A block left from another form is cleared even when this document has no skips; otherwise
    // its old marks would close tiles here.
    if (any || *block) {
        const long want = long(std::max(c, 1)) * 2;
        if (!*block)
            *block = AllocBlk<int16_t>(u, want);
        else if (Size(u, *block) < want)
            *block = ReSizeBlk(u, *block, want);
        if (!*block) return Leave(u, kSrcCalc);
        std::memset(*block, 0, size_t(Size(u, *block)));
    }
    // With no form number to read answers from, or after the warning, the zeroed block stands and
    // all tiles are open.
    if (!any || n < 1 || Warned(d)) return 0;

    Walk w{*block, c, list, false, {}};
    int units = c;
    if (PAGE_LIST* pl = Doc_GetPageList(doc)) {
        Skip_Check(list, d, 0, 0);
        if (Pending(u)) return Leave(u, kSrcCalc);
        if (Skip_HasAny(list) && (list->flags & 0x1F00)) {
            pui::MessageBox(App_GetMainFrame(),
                            "This document has skips, branches or gotos that require Wexform 3.1 "
                            "online handlers.  They will be ignored during this answer entry "
                            "session.",
                            "Skip-Branch-Goto", pui::kMbOk | pui::kMbIconWarning);
            // Later calls for this document now return before the check, so the message appears
            // once a session.
            SetWarned(d);
            return 0;
        }
        w.paged = true;
        units = pl->pages;
        // One entry more than there are tiles, because tiles are numbered from 1.
        w.pageOf.assign(size_t(c) + 1, 0);
        for (int t = 1; t <= c; ++t)
            w.pageOf[size_t(t)] = TilePage(list, t);
    }
    int codes[260];
    // The loop has no step of its own: each path below must raise v by at least one, or the walk
    // would not end.
    for (int v = 1; v <= units;) {
        SKIP_RCD* r = w.paged ? Skip_GetForPage(list, v) : Skip_GetForTile(list, v);
        const int num = r ? (w.paged ? Skip_NumForPage(list, v) : Skip_NumForTile(list, v)) : 0;
        if (!r || !Skip_InUse(r) || Skip_Type(r) == SKIP_TYPE_GOTO) {
            ++v;
            continue;
        }
        int count = 0;
        if (int rc = SourceCodes(r, n, codes, &count)) return rc;
        // All branches are closed first, then those the answers choose are reopened. For a branch
        // on unit 3 with its end mark at 10, units 4 to 9 are marked; an answer whose branch is 4
        // to 6 clears those, 7 to 9 stay closed, and the walk resumes at 10.
        if (Skip_Type(r) == SKIP_TYPE_BRANCH) {
            const int end = r->target; // the end mark: where the branches rejoin
            w.Mark(v + 1, end - 1, num);
            for (int i = 0; i < count; ++i) {
                int last = 0;
                const int first = Skip_BranchForCode(r, codes[i], &last);
                if (first > 0 && last >= first) w.Mark(first, last, 0);
            }
            // An end mark at or before the branch has nothing to jump over, so the walk just steps
            // on.
            v = end > v ? end : v + 1;
        } else {
            const int target = Skip_TargetForCode(r, codes[0]);
            // A skip on unit 3 with target 7 closes 4 to 6 and resumes at 7, so skips on
            // passed-over units are not evaluated. Target 4 is simply the next unit and closes
            // nothing.
            if (target > v + 1) {
                w.Mark(v + 1, target - 1, num);
                v = target;
            } else {
                ++v;
            }
        }
    }
    return Leave(u, kSrcCalc);
}

namespace {

// The positions of tile ref: grid questions, 0 for an in-line graphic, 1 or
// 2 for a question (2 with an Other box unless noOther).
int PosCount(TILE_REF* ref, int noOther) {
    switch (Tile_GetKind(ref)) {
    case TILE_KIND_GRID:
        return Grid_TileExtraCellNum(ref);
    case TILE_KIND_QST:
    case TILE_KIND_QST_BOXES: {
        const SCALE_RCD* sc = Qst_GetScale(Qst_ProjectStore(), Tile_GetQstNum(ref));
        // A question without a scale still counts as one position here; Ent_CanEnterPos is what
        // turns it down.
        return sc && !noOther && Scale_Kind(sc) == SC_CHECKBOX && Scale_HasOther(sc) ? 2 : 1;
    }
    default:
        return 0;
    }
}

} // namespace

// Returns the position to enter, which may differ from p, or 0 when entry is refused. Position 0
// asks for the tile's first one and comes back as 1.
int Ent_CanEnterPos(ENTRY_SESSION* s, int t, TILE_REF* ref, int p, int ignoreSkips) {
    MORVELL_UTIL* u = U();
    // The comma drops the error code and returns 0, so a caller can't take the code for a
    // position.
    if (!s) return Fail(u, kSrcCanEnter, 0xD003), 0;
    if (!ref) return Fail(u, kSrcCanEnter, 0xD005), 0;
    if (!(ref->kindWord & TILE_REF_VALID) || p < 0) return 0;
    if (!ignoreSkips && Ent_TileSkipped(s, t)) return 0;
    switch (Tile_GetKind(ref)) {
    case TILE_KIND_GRID:
        // In a grid with 6 questions, 0 gives 1, 6 gives 6 and 7 is refused.
        return p > Grid_TileExtraCellNum(ref) ? 0 : (p ? p : 1);
    case TILE_KIND_QST:
    case TILE_KIND_QST_BOXES: {
        const SCALE_RCD* sc = Qst_GetScale(Qst_ProjectStore(), Tile_GetQstNum(ref));
        if (!sc) return 0;
        if (p <= 1) return 1;
        return p == 2 && Scale_Kind(sc) == SC_CHECKBOX && Scale_HasOther(sc) ? 2 : 0;
    }
    default:
        return 0;
    }
}

// Looks for the next enterable position from the session's current one and reports it without
// moving the session. Both results stay 0 when the end of the form is reached in that direction.
int Ent_NextPos(ENTRY_SESSION* s, int dir, int noOther, int* tile, int* part) {
    MORVELL_UTIL* u = U();
    if (tile) *tile = 0;
    if (part) *part = 0;
    if (!s) return Fail(u, kSrcNextPos, 0xD003), 0;
    DOCUMENT* d = Proj_GetEntryDoc(App_DocList());
    TILE_LIST* list = d ? d->body : nullptr;
    if (!list) return 0;
    int t = s->curTile, p = s->curPart;
    // Without a current position the search starts at the first tile and runs forward, whatever
    // direction was asked for.
    if (t <= 0 || p <= 0) {
        t = 1;
        p = 0;
        dir = 1;
    }
    const int step = dir < 0 ? -1 : 1;
    for (; t >= 1 && t <= list->count; t += step) {
        TILE_REF ref;
        if (!Tile_GetRef(list, &ref, t, Qst_ProjectStore())) return Fail(u, kSrcNextPos, 0xD005), 0;
        const int m = PosCount(&ref, noOther);
        // In the current tile the search starts beside the current part; in later tiles at the
        // near end, part 1 going forward and the last part going back. Going back from part 1 of
        // tile 4 gives 0, so tile 3 is next, and a grid of 5 questions there is tried from 5 down.
        int q = p ? p + step : (step > 0 ? 1 : m);
        for (; q >= 1 && q <= m; q += step) {
            if (Ent_CanEnterPos(s, t, &ref, q, 0)) {
                if (tile) *tile = t;
                if (part) *part = q;
                return 1;
            }
        }
        // The Other text is reached only from its own main answer going
        // forward.
        p = 0;
        noOther = 1;
    }
    return 0;
}

// The results are cleared first, so they are defined on failure too; the document may be set even
// when 0 is returned because no question is current.
int Ent_GetCurQst(ENTRY_SESSION* s, DOCUMENT** doc, int* q, const QST_RCD** qst,
                  const SCALE_RCD** scale) {
    if (doc) *doc = nullptr;
    if (q) *q = 0;
    if (qst) *qst = nullptr;
    if (scale) *scale = nullptr;
    if (!s) return 0;
    DOCUMENT* d = Proj_GetEntryDoc(App_DocList());
    if (doc) *doc = d;
    if (!d || !d->body || s->curTile <= 0) return 0;
    QST_STORE* st = Qst_ProjectStore();
    // The tile reference is resolved on demand and kept in the session for later calls.
    if (!(s->ref.kindWord & TILE_REF_VALID))
        if (!Tile_GetRef(d->body, &s->ref, s->curTile, st)) return 0;
    int n = 0;
    if (s->curPart > 0) {
        switch (Tile_GetKind(&s->ref)) {
        case TILE_KIND_GRID: {
            int row = 0, col = 0;
            // In a grid the current part counts questions, so it has to be turned into a question
            // number through the grid.
            Grid_TileFindNthQst(&s->ref, s->curPart, &row, &col, &n, 0);
            break;
        }
        case TILE_KIND_QST:
        case TILE_KIND_QST_BOXES:
            n = Tile_GetQstNum(&s->ref);
            break;
        default:
            break;
        }
    }
    if (n <= 0) return 0;
    if (q) *q = n;
    if (qst) *qst = Qst_Get(st, n);
    if (scale) *scale = Qst_GetScale(st, n);
    return 1;
}

void Ent_ShowCurTile(ENTRY_SESSION* s) {
    if (!s || !(s->ref.kindWord & TILE_REF_VALID)) return;
    DOCUMENT* d = Proj_GetEntryDoc(App_DocList());
    if (!d || !d->viewWnd) return;
    TILE_POS pos{};
    Tile_GetPos(&s->ref, &pos);
    // The tile and the view in view pixels.
    const TILE_RECT v{d->viewRect[0], d->viewRect[1], d->viewRect[2], d->viewRect[3]};
    // Visibility is judged in view pixels, while pos keeps the page coordinates that the scroll
    // calls take.
    TILE_RECT r{};
    Doc_PageRectToView(d, &r, pos.page, pos.left, pos.top, pos.right, pos.bottom);
    const int height = v.bottom - v.top, width = v.right - v.left;
    // A grid taller than nine tenths of the view (over 540 in a view of 600) can't usefully be
    // shown whole, so the answer area of the current cell takes its place.
    if (Tile_GetKind(&s->ref) == TILE_KIND_GRID && (r.bottom - r.top) * 10 > height * 9) {
        int row = 0, col = 0, q = 0;
        if (Grid_TileFindNthQst(&s->ref, s->curPart, &row, &col, &q, 1)) {
            const RECT a = Grid_TileCellAnsRect(&s->ref);
            pos.left = a.left;
            pos.top = a.top;
            pos.right = a.right;
            pos.bottom = a.bottom;
            Doc_PageRectToView(d, &r, pos.page, pos.left, pos.top, pos.right, pos.bottom);
        }
    }
    // Out of sight vertically: the tile's top comes a quarter of the view
    // below its top edge.
    if (r.top < v.top || r.bottom > v.bottom)
        View_ScrollToY(d, pos.page, pos.top - height / 4 * std::max<int>(1, d->yDiv), 0, 0, 0);
    // A tile that fits is scrolled as soon as one side is cut off. A wider one can never be shown
    // whole, so it moves only when entirely out of sight: in a view 800 wide, a tile from 100 to
    // 1100 stays put.
    const bool fits = r.right - r.left <= width;
    if (r.right > v.right && (fits || r.left >= v.right))
        View_ScrollToX(d, pos.page, pos.right, 0, 1, 0);
    else if (r.left < v.left && (fits || r.right <= v.left))
        View_ScrollToX(d, pos.page, pos.left, 0, 0, 0);
}
