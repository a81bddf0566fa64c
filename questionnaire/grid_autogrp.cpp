/*
 * Ties grid columns to question groups of the report model and brings grids, their questions and
 * those groups back in step. Grid_SyncAutoGroups builds a column's group from the cell matrix and
 * labels and notes its number in the grid's autoGroups block, while the group carries the grid
 * number back. Grid_MapAutoGroups accepts a pair only when both directions agree, and
 * Grid_RepairAll relies on that map. The repair order matters: shared questions first, then column
 * tables, then scales, labels and group contents, and leftovers last. Insertions can move store
 * blocks, so grid pointers are fetched again through Qst_GridSlot.
 */
#include "questionnaire/grid_autogrp.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/seam.h"
#include "project/projchange.h"
#include "project/project.h"
#include "questionnaire/qst_err.h"
#include "questionnaire/qst_store.h"
#include "project/projutil.h"
#include "report/qgroup.h"
#include "report/rpt_util.h"
#include "tiles/tile_list.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_rcd.h"

namespace {

constexpr uint16_t kSrcSync = 0x038C;
constexpr uint16_t kSrcRepair = 0x0399;
constexpr uint16_t kSrcFix = 0x039A;
constexpr uint16_t kSrcMap = 0x03A2;
// A grid cell's question in a group item: the number in 13 bits.
constexpr int kQstMask = 0x1FFF;
constexpr int kLabelCopyMax = 500;
constexpr int kPlainLabelMax = 98;
// Upper bound on the calls of Grid_FixSharedQsts in one Grid_RepairAll. Since each call makes at
// most one change, the bound ends a repair that never settles with an error instead of looping
// forever.
constexpr int kMaxRepairs = 2001;

MORVELL_UTIL* U() {
    return ScUtil();
}

// The const_cast only serves the pointer lookup; the cell is read and not written. A position
// without a cell reads as 0, the same as an empty cell.
int Cell(const GRID_RCD* g, int row, int col) {
    const int16_t* p = Grid_GetCellPtr(const_cast<GRID_RCD*>(g), row, col);
    return p ? *p : 0;
}

// Entries of the grid's automatic-groups block, at most one per column.
int HeldGroups(const GRID_RCD* g) {
    // The block size is in bytes with two bytes per entry, and the smaller of entries and columns
    // counts. A 6-byte block in a grid of 5 columns gives 3, so loops up to this number stay
    // inside the block.
    if (!g->autoGroups) return 0;
    int n = U()->ShoSize(g->autoGroups) / 2;
    return n < g->cols ? n : g->cols;
}

// Cells can hold 0 or a number past the end of the store, so the range is tested before the lookup
// and callers only need to test for null.
QST_RCD* QstOf(QST_STORE* s, int q) {
    return q >= 1 && q <= Qst_Count(s) ? Qst_Get(s, q) : nullptr;
}

// Plain text of formatted text, at most 200 characters.
std::string Plain(const char* ptc) {
    char out[kQGroupNameMax + 1] = "";
    if (ptc) U()->PtcToAnsi(out, ptc, kQGroupNameMax);
    return out;
}

void TrimCrLf(std::string& t) {
    while (!t.empty() && (t.back() == '\r' || t.back() == '\n'))
        t.pop_back();
}

// The automatic group of column c of grid n (number grid): kind 1, the
// name, one item per row naming the row's question.
bool BuildGroup(const GRID_RCD* g, int grid, int c, QGROUP* out) {
    // The record is initialised before the first exit, so the caller can pass it to Drop whatever
    // point the build reached.
    QGroup_Init(out);
    if (ScErr_Pending()) return false;
    out->options = (out->options & ~QG_KIND) | QG_KIND_SCALES;
    std::string name = Plain(g->name);
    std::string head = Plain(Lang_GetLabel(g->colHeads, 0, c - 1, 1));
    TrimCrLf(head);
    // With the heading "Speed", a grid "Service" of three columns gives "Service--Speed", and one
    // of a single column gives just "Service". A grid without a name uses the heading alone.
    if (name.empty())
        name = head;
    else if (g->cols > 1)
        name += "--" + head;
    // Name and heading can each reach the limit by themselves, so the joined text is cut again.
    if (name.size() > size_t(kQGroupNameMax)) name.resize(size_t(kQGroupNameMax));
    if (!name.empty()) out->name = projutil::DupStr(U(), name.c_str());
    out->items = QSho_Alloc<QGROUP_ITEM>(int32_t(g->rows * sizeof(QGROUP_ITEM)));
    if (!out->items) return false;
    for (int r = 1; r <= g->rows; ++r) {
        QGROUP_ITEM* i = &out->items[r - 1];
        QGroupItem_Init(i);
        // The number is masked in the same way as in NeedsRebuild; a different mask here would
        // make the comparison there fail and rebuild the group on each check.
        i->item = ITEM_REF(Cell(g, r, c) & kQstMask);
    }
    // This back reference is what Grid_MapAutoGroups compares with the grid's own table. Without
    // it the column would lose its group in the next repair.
    out->grid = int16_t(grid);
    out->itemCount = g->rows;
    return !ScErr_Pending();
}

// Frees what a group record still holds once a failure is on the stack.
void Drop(QGROUP* r) {
    // BuildGroup can also return false without a pending error, so both states are handled. The
    // aside object has to live until the contents are freed, hence its own variable.
    if (!ScErr_Pending()) return QGroup_FreeContents(r);
    rptutil::ErrAside aside;
    QGroup_FreeContents(r);
}

// One report label cleaned as the repair wants it: a label holding a CR is
// copied (at most 500 bytes) without its trailing CR and LF; one longer
// than 98 characters or holding a formatting code becomes a plain line of
// 98. True when the label changed.
bool CleanLabel(QST_STORE* s, const char* label, std::string* out) {
    // A null label counts as unchanged and leaves out untouched.
    if (!label) return false;
    std::string t = label;
    // The CR step runs before the length test. A label of 98 characters followed by CR LF counts
    // 100, is trimmed to 98 and then keeps its text without going through the plain-line
    // conversion. A label ending in a lone LF does not enter this step.
    if (t.find('\r') != std::string::npos) {
        if (t.size() > size_t(kLabelCopyMax)) t.resize(size_t(kLabelCopyMax));
        TrimCrLf(t);
    }
    if (t.size() > size_t(kPlainLabelMax) || t.find('\xFF') != std::string::npos) {
        char line[kPlainLabelMax + 1];
        Qst_TextToPlainLine(s, line, t.c_str(), kPlainLabelMax);
        t = line;
    }
    *out = t;
    return t != label;
}

// Works on language slot 0 with i counted from 0, and writes back only a label that changed. A
// second call for the same label normally reports false, so callers have to remember the first
// result.
bool CleanLabelAt(QST_STORE* s, LANG_LABEL_SET* set, int i) {
    std::string t;
    if (!CleanLabel(s, Lang_GetLabel(set, 0, i, 1), &t)) return false;
    Lang_SetLabel(set, 0, t.c_str(), i);
    return true;
}

// The scale most questions of column c use; the lowest of equal counts.
int ColumnScale(QST_STORE* s, const GRID_RCD* g, int c) {
    std::vector<int> scales;
    for (int r = 1; r <= g->rows; ++r)
        if (const QST_RCD* q = QstOf(s, Cell(g, r, c))) scales.push_back(q->scale);
    int best = 0, bestCount = 0;
    // Every scale is counted against the whole list. For 4, 2, 4, 2 the first 4 sets the count to
    // 2, then scale 2 ties with it and wins as the lower number. Rows without a question are not
    // in the list, and a column without questions gives 0.
    for (int a : scales) {
        int n = 0;
        for (int b : scales)
            n += a == b;
        if (n > bestCount || (n == bestCount && a < best)) best = a, bestCount = n;
    }
    return best;
}

// Whether column c's automatic group has to be built again: none, another
// item count, the identical test's options set, or items that do not name
// the rows' questions.
bool NeedsRebuild(const GRID_RCD* g, int c) {
    const int n = Grid_GetColAutoGroup(g, c);
    QGROUP* grp = n ? QGroup_Get(QGroup_ProjectList(), n) : nullptr;
    if (!grp) return true;
    bool rebuild = grp->itemCount != g->rows || !grp->items;
    // Not a pure test: the two options are cleared in the existing group right here, and the
    // column is reported for rebuilding.
    if (grp->options & (QG_OPT_9 | QG_OPT_10)) {
        grp->options &= ~(QG_OPT_9 | QG_OPT_10);
        rebuild = true;
    }
    for (int r = 1; !rebuild && r <= g->rows; ++r) {
        const QGROUP_ITEM& i = grp->items[r - 1];
        // An item that has its own label also counts as out of step, even when it names the right
        // question.
        if (i.item != ITEM_REF(Cell(g, r, c) & kQstMask) || (i.flags & QGI_OWN_LABEL))
            rebuild = true;
    }
    return rebuild;
}

// Cell numbers are looked up in the project's store, so the grid has to belong to that store. The
// bounds are inclusive, start at 1 and are checked by the callers; the first answered question
// ends the search.
int Answered(const GRID_RCD* g, int rowFrom, int rowTo, int colFrom, int colTo) {
    QST_STORE* s = Qst_ProjectStore();
    for (int c = colFrom; c <= colTo; ++c)
        for (int r = rowFrom; r <= rowTo; ++r)
            if (const QST_RCD* q = QstOf(s, Cell(g, r, c)))
                if (q->flags & QST_F_ANSWERED) return 1;
    return 0;
}

} // namespace

int Grid_GetColAutoGroup(const GRID_RCD* g, int column) {
    if (!g || column < 1 || column > HeldGroups(g)) return 0;
    return g->autoGroups[column - 1];
}

// Returns 0 on every path, so a caller learns of a failure from the error stack and not from the
// result.
int Grid_SyncAutoGroups(QST_STORE* s, int grid, int force) {
    if (QErr_Enter(kSrcSync)) return 0;
    if (!s) return QErr_Report(kSrcSync, MVERR_NULL_OBJECT), 0;
    GRID_RCD* g = Qst_GridSlot(s, grid);
    if (!g) return QErr_Report(kSrcSync, MVERR_NULL_ARG), 0;
    QGROUP_LIST* list = QGroup_ProjectList();
    if (!list || g->rows <= 0 || g->cols <= 0) return 0;
    if (!g->autoGroups) {
        // The block is made on first use and zeroed, which marks each column as having no group
        // yet.
        g->autoGroups = QSho_Alloc<int16_t>(2 * g->cols);
        if (!g->autoGroups) return QErr_Exit(kSrcSync), 0;
        std::memset(g->autoGroups, 0, size_t(2 * g->cols));
    }
    // A block that is too short is refused before the loop, because the loop reads and writes one
    // entry for each column.
    if (U()->ShoSize(g->autoGroups) < 2 * g->cols) return QErr_Report(kSrcSync, MVERR_DATA), 0;
    Qst_MarkKindsChanged(KIND_QGROUP);
    for (int c = 1; c <= g->cols; ++c) {
        // Every insertion may move the store's grid block: the grid is
        // looked up again for each column.
        g = Qst_GridSlot(s, grid);
        const int n = g->autoGroups[c - 1];
        if (n != 0 && !force) continue;
        QGROUP rec;
        if (!BuildGroup(g, grid, c, &rec)) {
            Drop(&rec);
            return QErr_Exit(kSrcSync), 0;
        }
        // A number inside the list is replaced in place, so other references to that group number
        // stay valid. Anything else, such as 0 or a number past the end of the list, gets a new
        // group.
        if (n > 0 && n <= list->count) {
            QGroup_Replace(list, &rec, n);
        } else {
            int at = QGroup_Insert(list, &rec, 0, 1);
            // The slot is looked up once more because the insertion just made may have moved the
            // grid that g points to.
            if (at) Qst_GridSlot(s, grid)->autoGroups[c - 1] = int16_t(at);
        }
        if (ScErr_Pending()) {
            Drop(&rec);
            return QErr_Exit(kSrcSync), 0;
        }
    }
    return 0;
}

int Grid_SyncAllAutoGroups(QST_STORE* s) {
    if (QErr_Enter(kSrcSync)) return 0;
    if (!s) return QErr_Report(kSrcSync, MVERR_NULL_OBJECT), 0;
    for (int n = 1; n <= s->gridSlots && !ScErr_Pending(); ++n) {
        GRID_RCD* g = Qst_GridSlot(s, n);
        if (g && (g->flags & GRID_F_IN_USE)) Grid_SyncAutoGroups(s, n, 0);
    }
    // Unlike Grid_SyncAutoGroups this one hands back the pending error's number, or 0 when all
    // went well.
    return QErr_Exit(kSrcSync) ? ScUtil()->ErrStat_GetErr(0) : 0;
}

int Grid_RowHasAnswers(const GRID_RCD* g, int row) {
    if (!g || row < 1 || row > g->rows) return 0;
    return Answered(g, row, row, 1, g->cols);
}

int Grid_ColHasAnswers(const GRID_RCD* g, int column) {
    if (!g || column < 1 || column > g->cols) return 0;
    return Answered(g, 1, g->rows, column, column);
}

int Grid_HasAnswers(const GRID_RCD* g) {
    return g ? Answered(g, 1, g->rows, 1, g->cols) : 0;
}

int Grid_MapAutoGroups(QST_STORE* s, int16_t* gridOf, int16_t* colOf) {
    if (QErr_Enter(kSrcMap)) return 0;
    if (!gridOf || !colOf) return QErr_Report(kSrcMap, MVERR_NULL_ARG), 0;
    // Both arrays must have room for kGridGroupMap entries of two bytes. They are cleared first,
    // so a group that no column claims reads as grid 0.
    std::memset(gridOf, 0, 2 * kGridGroupMap);
    std::memset(colOf, 0, 2 * kGridGroupMap);
    const QGROUP_LIST* list = QGroup_ProjectList();
    for (int n = 1; s && n <= s->gridSlots; ++n) {
        const GRID_RCD* g = Qst_GridSlot(s, n);
        if (!g || !(g->flags & GRID_F_IN_USE)) continue;
        for (int c = 1; c <= HeldGroups(g); ++c) {
            const int d = g->autoGroups[c - 1];
            const QGROUP* grp = d <= kGridGroupMap ? QGroup_Get(list, d) : nullptr;
            // The group must carry this grid's number as well. If columns 1 and 3 both name group
            // 7, the later one overwrites the entry, and Grid_RepairAll then clears column 1.
            if (grp && grp->grid == n) {
                gridOf[d - 1] = int16_t(n);
                colOf[d - 1] = int16_t(c);
            }
        }
    }
    return list ? list->count : 0;
}

int Grid_FixSharedQsts(QST_STORE* s) {
    if (QErr_Enter(kSrcFix)) return 0;
    if (!s) return QErr_Report(kSrcFix, MVERR_NULL_OBJECT), 0;
    // Indexed directly by question and grid number, hence one element more than the count. Tiles
    // are marked before the cells are walked, so a tile keeps the original question and the cell
    // receives the copy.
    std::vector<bool> shown(size_t(s->count) + 1), tiled(size_t(s->gridSlots) + 1);
    const int docs = Qst_DocCount();
    for (int d = 1; d <= docs; ++d) {
        if (!Qst_IsQstnrDoc(d)) continue;
        TILE_LIST* list = Qst_DocBody(d);
        for (int t = 1; list && list->tiles && t <= list->count; ++t) {
            const void* r = list->tiles[t - 1].rcd;
            int kind = r ? Tile_RcdKind(r) : 0, n = 0;
            if (kind == TILE_KIND_QST) n = static_cast<const TILE_QST*>(r)->qstNum;
            if (kind == TILE_KIND_QST_BOXES) n = static_cast<const TILE_QST_BOXES*>(r)->qstNum;
            if (n >= 1 && n <= s->count) shown[size_t(n)] = true;
            if (kind == TILE_KIND_GRID) {
                int g = static_cast<const TILE_GRID*>(r)->gridNum;
                if (g >= 1 && g <= s->gridSlots) tiled[size_t(g)] = true;
            }
        }
    }
    for (int n = 1; n <= s->gridSlots; ++n) {
        GRID_RCD* g = Qst_GridSlot(s, n);
        if (!g || !(g->flags & GRID_F_IN_USE) || !g->matrix) continue;
        const int cells = g->rows * g->cols;
        if (U()->ShoSize(g->matrix) < 2 * cells) continue;
        // Runs from the last cell to the first: the first meeting with an unmarked question marks
        // it, and a later meeting makes a copy. In a column holding 5, 6, 5 the bottom cell keeps
        // question 5 and the top one gets the copy.
        for (int i = cells - 1; i >= 0; --i) {
            const int f = g->matrix[i];
            if (f == 0) {
                // An empty cell is tolerated while some tile shows the grid; without a tile the
                // whole grid is removed.
                if (tiled[size_t(n)]) continue;
                Grid_Remove(s, n);
                return QErr_Exit(kSrcFix) ? 0 : 1;
            }
            if (f < 1 || f > s->count) continue;
            if (!shown[size_t(f)]) {
                shown[size_t(f)] = true;
                continue;
            }
            QST_RCD copy;
            // Zeroed first so that Qst_FreeMembers can run on a copy that was filled only in part.
            std::memset(static_cast<void*>(&copy), 0, sizeof copy);
            Qst_CopyOut(s, &copy, f, 0);
            if (ScErr_Pending()) {
                Qst_FreeMembers(&copy);
                return QErr_Exit(kSrcFix), 0;
            }
            copy.grid = int16_t(n);
            // After the question, or before it for the grid's last cell.
            const bool last = i == cells - 1;
            // For question 12 the copy normally becomes 13 and the original stays 12. In the last
            // cell the copy takes 12 and the original moves to 13, which is why the original is
            // looked up at f + 1 below.
            const int at = last ? f : f + 1;
            if (!Qst_Insert(s, &copy, at, 0)) {
                Qst_FreeMembers(&copy);
                return QErr_Exit(kSrcFix), 0;
            }
            g = Qst_GridSlot(s, n);
            g->matrix[i] = int16_t(at);
            // The original leaves this grid for now. If another cell holds it, the column pass of
            // Grid_RepairAll gives it that grid's number again.
            if (QST_RCD* old = Qst_Get(s, last ? f + 1 : f)) old->grid = 0;
            Proj_SetChanged(PROJ_CHG_CONTENT);
            // The marks and numbers gathered above no longer fit after an insertion, so the
            // function stops after one change and the caller starts it afresh.
            return QErr_Exit(kSrcFix) ? 0 : 1;
        }
    }
    return 0;
}

int Grid_RepairAll(QST_STORE* s) {
    if (QErr_Enter(kSrcRepair)) return 0;
    if (!s) return QErr_Report(kSrcRepair, MVERR_NULL_OBJECT), 0;
    bool repaired = false, adjusted = false;
    for (int calls = 0;; ++calls) {
        if (calls == kMaxRepairs) return QErr_Report(kSrcRepair, MVERR_DATA), 0;
        int r = Grid_FixSharedQsts(s);
        // Grid_FixSharedQsts returns 0 for a failure as well as for nothing to do, so the error
        // stack is asked before the result is used.
        if (QErr_Exit(kSrcRepair)) return 0;
        if (!r) break;
        repaired = true;
    }

    // Column tables that name groups not tied to that place.
    std::vector<int16_t> gridOf(kGridGroupMap), colOf(kGridGroupMap);
    Grid_MapAutoGroups(s, gridOf.data(), colOf.data());
    for (int n = 1; n <= s->gridSlots; ++n) {
        GRID_RCD* g = Qst_GridSlot(s, n);
        if (!g || !(g->flags & GRID_F_IN_USE)) continue;
        for (int c = 1; c <= HeldGroups(g); ++c) {
            const int d = g->autoGroups[c - 1];
            if (d == 0) continue;
            if (d >= 1 && d <= kGridGroupMap && gridOf[size_t(d - 1)] == n &&
                colOf[size_t(d - 1)] == c)
                continue;
            // The column is only emptied here. NeedsRebuild then finds no group for it, and the
            // forced sync further down makes a new one.
            g->autoGroups[c - 1] = 0;
            adjusted = true;
        }
    }

    // Column scales, report labels and the groups' contents.
    for (int n = 1; n <= s->gridSlots && !ScErr_Pending(); ++n) {
        GRID_RCD* g = Qst_GridSlot(s, n);
        if (!g || !(g->flags & GRID_F_IN_USE) || g->rows <= 0 || g->cols <= 0) continue;
        bool changed = false, rebuild = false;
        int lastQst = 0;
        std::vector<bool> rowChanged(size_t(g->rows) + 1);
        for (int c = 1; c <= g->cols && !ScErr_Pending(); ++c) {
            const int scale = ColumnScale(s, g, c);
            const bool colChanged = CleanLabelAt(s, g->colRptLabels, c - 1);
            // Row labels are cleaned once, during the first column, and the result is kept for all
            // columns, since a repeated call would no longer see the change.
            if (c == 1)
                for (int r = 1; r <= g->rows; ++r)
                    rowChanged[size_t(r)] = CleanLabelAt(s, g->rowRptLabels, r - 1);
            bool colRebuild = false;
            for (int r = 1; r <= g->rows; ++r) {
                const int qn = Cell(g, r, c);
                QST_RCD* q = QstOf(s, qn);
                if (!q) continue;
                bool qChanged = false;
                if (q->scale != scale) q->scale = int16_t(scale), qChanged = repaired = true;
                if (q->grid != n) q->grid = int16_t(n), qChanged = repaired = true;
                lastQst = qn;
                // Report labels are made anew only where the question, its column label or its row
                // label changed. Questions with QST_F_LABEL_FLAG keep theirs, though the group is
                // still rebuilt.
                if (!qChanged && !colChanged && !rowChanged[size_t(r)]) continue;
                changed = colRebuild = true;
                if (q->flags & QST_F_LABEL_FLAG) continue;
                char name[512];
                Grid_GetCellName(g, r, c, 0, name, int(sizeof name));
                const char* own = Qst_GetRptLabel(q, 0, 1);
                if (!own || std::strcmp(own, name) != 0) Qst_SetRptLabel(q, name, 0);
            }
            if (colChanged) changed = true;
            if (colRebuild || NeedsRebuild(g, c)) rebuild = true;
        }
        for (int r = 1; r <= g->rows; ++r)
            if (rowChanged[size_t(r)]) changed = true;
        if (changed) {
            if (lastQst) Proj_NotifyItemChanged(KIND_QST, lastQst);
            Proj_NotifyItemChanged(KIND_GRID, n);
            Proj_SetChanged(PROJ_CHG_CONTENT);
        }
        if (rebuild) {
            // One column out of step is enough to rebuild the groups of all columns of the grid.
            Grid_SyncAutoGroups(s, n, 1);
            adjusted = true;
        }
    }
    if (QErr_Exit(kSrcRepair)) return 0;

    // Questions that keep the number of a grid that does not hold them.
    std::vector<bool> held(size_t(s->count) + 1);
    for (int n = 1; n <= s->gridSlots; ++n) {
        const GRID_RCD* g = Qst_GridSlot(s, n);
        if (!g || !(g->flags & GRID_F_IN_USE)) continue;
        int pos = 0, q = 0;
        while (Grid_NextQst(g, &pos, &q, 0))
            if (q >= 1 && q <= s->count) held[size_t(q)] = true;
    }
    for (int q = 1; q <= s->count && !ScErr_Pending(); ++q) {
        QST_RCD* r = QstOf(s, q);
        if (!r || r->grid == 0 || held[size_t(q)]) continue;
        r->grid = 0;
        Proj_NotifyItemChanged(KIND_QST, q);
        Proj_SetChanged(PROJ_CHG_CONTENT);
        repaired = true;
    }
    if (QErr_Exit(kSrcRepair)) return 0;

    // Groups that keep the number of a grid that no longer names them.
    if (QGROUP_LIST* list = QGroup_ProjectList()) {
        // The maps are filled again because the rebuild above may have added groups and changed
        // the column tables.
        Grid_MapAutoGroups(s, gridOf.data(), colOf.data());
        // Runs downwards so that deleting a group does not shift the ones still to be visited.
        for (int d = list->count; d >= 1 && !ScErr_Pending(); --d) {
            QGROUP* grp = QGroup_Get(list, d);
            if (grp->grid == 0 || (d <= kGridGroupMap && gridOf[size_t(d - 1)] != 0)) continue;
            grp->grid = 0;
            adjusted = true;
            // A group in use elsewhere stays as an ordinary group without a grid number; only an
            // unused one is deleted.
            if (!Proj_IsItemInUse(KIND_QGROUP, d)) QGroup_DeleteCmd(list, d);
        }
    }
    if (QErr_Exit(kSrcRepair)) return 0;

    if (!repaired && !adjusted) return 0;
    std::string text;
    if (repaired)
        text = "Zentriq has repaired a question usage problem introduced by previous grid edits.";
    if (adjusted) {
        if (!text.empty()) text += "\r\n\r\n";
        text += "Zentriq adjusted some automatic report question groups tied to questionnare "
                "grids.";
    }
    text += "\r\n\r\nPlease check your questionnaire grids and/or report groups to verify these "
            "adustments are ok before saving this project file. (You may want to make a backup "
            "copy first.)";
    text += "\r\n\r\nIf you receive this message again on this same project file, contact "
            "Technical Support.";
    pui::MessageBox(nullptr, text, "File Open", pui::kMbOk | pui::kMbIconWarning);
    const int docs = Qst_DocCount();
    for (int d = 1; d <= docs; ++d) {
        if (!Qst_IsQstnrDoc(d)) continue;
        // The repair may have changed what the tiles show, so each questionnaire's tiles are
        // marked for updating from the start of the list.
        if (TILE_LIST* list = Qst_DocBody(d)) Tile_MarkUpdFrom(list, 0, 4, d);
    }
    QErr_Exit(kSrcRepair);
    return -1;
}
