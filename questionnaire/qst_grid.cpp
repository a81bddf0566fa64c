// Grids of questions: the matrix positions, cells and stepping, and the grid
// records of the question store.
#include "questionnaire/qst_grid.h"

#include <cstdio>
#include <cstring>

#include "answers/ans_access.h"
#include "pmlformat/pml_uid.h"
#include "project/projchange.h"
#include "project/project.h"
#include "questionnaire/qst_err.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale_list.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_refs.h"
#include "util/renum.h"

// Numbers the cells of a column-major matrix, walks a grid's questions, and looks after the
// records that own the matrix, label, mark and group blocks. Record functions take a borrowed
// GRID_MATRIX view from Grid_Matrix and leave the arithmetic and stepping to the plain matrix
// functions. A record is prepared by Grid_Init or Grid_Copy, handed over to a store by Grid_Add,
// tied to its questions by Grid_LinkQsts, and taken out by Grid_Remove or Grid_Delete. Cells hold
// question numbers, so scales and answers are reached through the project's question store.
int Grid_CellToPos(const GRID_MATRIX* m, int row, int col) {
    if (!m || row < 1 || col < 1 || row > m->rows || col > m->cols) return 0;
    // With 3 rows, cell (2, 3) is position (3 - 1) * 3 + 2 = 8.
    return (col - 1) * m->rows + row;
}

// Inverse of Grid_CellToPos: with 3 rows, position 8 gives row 7 % 3 + 1 = 2 and column 7 / 3 + 1
// = 3. The test for at least one row also keeps the divisions from dividing by zero.
bool Grid_PosToCell(const GRID_MATRIX* m, int p, int* row, int* col) {
    if (!m || m->rows < 1 || p < 1 || p > m->rows * m->cols) return false;
    if (row) *row = (p - 1) % m->rows + 1;
    if (col) *col = (p - 1) / m->rows + 1;
    return true;
}

// *pos counts the questions already given, so it is the only state between steps. When a step
// gives nothing, *pos stays as it was and *qst is 0. Only the first number is tested for being
// above 0; a later cell of 0 is still handed out with result 1, so callers must cope with question
// number 0.
int Grid_NextQst(const GRID_MATRIX* m, int* pos, int* qst, int reverse, int* err) {
    if (err) *err = 0;
    if (qst) *qst = 0;
    if (!m || !pos || !qst) {
        if (err) *err = m ? 0xD001 : 0xD003;
        return 0;
    }
    int cells = m->rows * m->cols;
    if (cells > 0 && !m->cells) {
        if (err) *err = 0xD011;
        return 0;
    }
    int p = *pos;
    int n = 0;
    if (p <= 0) {
        if (!reverse)
            n = cells >= 1 ? m->cells[0] : m->extra;
        else
            n = m->extra > 0 ? m->extra : cells >= 1 ? m->cells[cells - 1] : 0;
        if (n <= 0) return 0;
        *qst = n;
        *pos = 1;
        return 1;
    }
    if (!reverse) {
        if (p < cells)
            n = m->cells[p];
        else if (p == cells && m->extra > 0)
            n = m->extra;
        else
            return 0;
    } else {
        // In reverse the extra question, if there is one, took step 1, which shifts the cells by
        // one. With 6 cells and an extra, *pos 1 gives cells[5] and *pos 6 gives cells[0]; without
        // an extra, *pos 1 gives cells[4].
        int e = m->extra > 0 ? 1 : 0;
        if (p >= e + cells) return 0;
        n = m->cells[e + cells - p - 1];
    }
    *qst = n;
    *pos = p + 1;
    return 1;
}

// ---- Grid records of the question store ----
//
// Grid n is slot n - 1 of the store's slot block; a slot is free while its
// in-use flag is clear. A free slot is kept in the block so that the other
// grids keep their numbers.

namespace {

// Codes the record functions pass to QErr_Enter, QErr_Report and QErr_Exit. They are distinct, and
// a function uses one code throughout.
constexpr uint16_t kSrcAdd = 0x0305;
constexpr uint16_t kSrcNextQst = 0x0306;
constexpr uint16_t kSrcFirstQst = 0x0307;
constexpr uint16_t kSrcMaxQst = 0x0308;
constexpr uint16_t kSrcCellName = 0x036E;
constexpr uint16_t kSrcIsEqual = 0x036F;
constexpr uint16_t kSrcNext = 0x0371;
constexpr uint16_t kSrcLink = 0x037D;
constexpr uint16_t kSrcRemove = 0x038E;
constexpr uint16_t kSrcDelete = 0x038D;
constexpr uint16_t kSrcCopy = 0x0352;
constexpr uint16_t kSrcHolds = 0x0342;
constexpr uint16_t kSrcRenumber = 0x0341;
constexpr uint16_t kSrcRank = 0x0398;
constexpr uint16_t kSrcInit = 0x0351;
constexpr uint16_t kSrcFree = 0x0350;

int Cells(const GRID_RCD* g) {
    return g && g->rows > 0 && g->cols > 0 ? g->rows * g->cols : 0;
}
// Cells actually held by the matrix block (never more than the counts say).
int HeldCells(const GRID_RCD* g) {
    int c = Cells(g);
    if (!c || !g->matrix) return 0;
    // ShoSize counts bytes and a cell takes two. A 4 x 3 grid whose block has 20 bytes holds 10
    // cells, not 12.
    int room = ScUtil()->ShoSize(g->matrix) / 2;
    return c < room ? c : room;
}
int BlockEntries(const void* b, int width) {
    return b ? ScUtil()->ShoSize(b) / width : 0;
}
} // namespace

// Compares the first n mark bits, lowest bit of each byte first: bit 10 is bit 2 of byte 1. A
// missing block, or a bit past a block's end, reads as clear, so no block equals a block of zeros.
int Grid_MarkBitsEqual(const uint8_t* a, const uint8_t* b, int n) {
    for (int k = 0; k < n; ++k) {
        int x = a && k / 8 < BlockEntries(a, 1) ? (a[k / 8] >> (k % 8)) & 1 : 0;
        int y = b && k / 8 < BlockEntries(b, 1) ? (b[k / 8] >> (k % 8)) & 1 : 0;
        if (x != y) return false;
    }
    return true;
}
int Grid_LabelSetsEqual(const LANG_LABEL_SET* a, const LANG_LABEL_SET* b) {
    return Lang_IsSameLabelSet(a, b);
}

namespace {

// The entry index i is 0-based, unlike the row and column numbers. A missing label becomes an
// empty string, so callers can read the result without a null test.
const char* Label(const LANG_LABEL_SET* set, int slot, int i) {
    const char* s = Lang_GetLabel(set, slot, i, 1);
    return s ? s : "";
}
// The pointer arrives by value, so the caller's field still holds the old address afterwards;
// Grid_Free wipes the record for that reason.
void FreeLabels(LANG_LABEL_SET* set) {
    Lang_FreeLabelSet(&set);
}
LANG_LABEL_SET* CopyLabels(const LANG_LABEL_SET* src) {
    LANG_LABEL_SET* d = nullptr;
    Lang_CopyLabelSet(src, &d);
    return d;
}
// Gives null for a number outside 1 to count, which lets loops over cells skip a 0 without a test
// of their own.
QST_RCD* StoreQst(QST_STORE* s, int n) {
    return s && s->qsts && n >= 1 && n <= s->count ? s->qsts[n - 1].rcd : nullptr;
}
// Looks in the project's store even when the grid came from another store; 0 when the question is
// not found there.
int GlobalScaleOf(int q) {
    QST_RCD* r = StoreQst(Qst_ProjectStore(), q);
    return r ? r->scale : 0;
}

} // namespace

// The view borrows the record's matrix block and must not outlive it. Negative counts become 0.
// When the block is too short the counts stay but cells is null, so stepping reports 0xD011
// instead of reading past the end.
GRID_MATRIX Grid_Matrix(const GRID_RCD* g) {
    GRID_MATRIX m{0, 0, nullptr, 0};
    if (!g) return m;
    m.rows = g->rows > 0 ? g->rows : 0;
    m.cols = g->cols > 0 ? g->cols : 0;
    m.cells = g->matrix;
    m.extra = g->extra;
    // A matrix block shorter than its counts is treated as missing.
    if (m.cells && HeldCells(g) < m.rows * m.cols) m.cells = nullptr;
    return m;
}

// Wipes the record without freeing anything, so it must not own blocks yet. The in-use flag ends
// up clear; Grid_Add sets it. A uid that fails the test leaves a wiped record without ID or name.
void Grid_Init(GRID_RCD* g, const char* name, const char* uid) {
    if (QErr_Enter(kSrcInit)) return;
    if (!g) return QErr_Report(kSrcInit, MVERR_NULL_OBJECT);
    std::memset(static_cast<void*>(g), 0, sizeof *g);
    // The wipe cleared this member too, so it has to be set up again after every memset or raw
    // copy of a record.
    g->util.Initialize(ScUtil());
    if (!uid) {
        GetMorvellUID(g->uid);
    } else if (TestMorvellUID(uid, 1)) {
        // Copies a fixed number of bytes whatever the string's length, then sets the terminator
        // itself.
        std::memcpy(g->uid, uid, kQstUidSize - 1);
        g->uid[kQstUidSize - 1] = 0;
    } else {
        return QErr_Report(kSrcInit, MVERR_RANGE);
    }
    if (name) {
        char* n = nullptr;
        ScUtil()->ShoStrCpy(&n, name);
        g->name = n;
    }
    QErr_Exit(kSrcInit);
}

// Releases what the record owns but not the record. The final wipe also clears the in-use flag, so
// a store slot becomes free for Grid_Add to reuse.
void Grid_Free(GRID_RCD* g) {
    if (!g) return;
    g->name = QSho_Free(g->name);
    FreeLabels(g->rowLabels);
    FreeLabels(g->rowRptLabels);
    FreeLabels(g->colHeads);
    FreeLabels(g->colRptLabels);
    g->rowMarks = QSho_Free(g->rowMarks);
    g->colMarks = QSho_Free(g->colMarks);
    g->matrix = QSho_Free(g->matrix);
    g->autoGroups = QSho_Free(g->autoGroups);
    g->colValues = QSho_Free(g->colValues);
    std::memset(static_cast<void*>(g), 0, sizeof *g);
    g->util.Initialize(ScUtil());
}

// Forgets the blocks without freeing them. It is meant for a record whose blocks belong to another
// one after a raw copy; on a sole owner it would leak them.
void Grid_ClearPtrs(GRID_RCD* g) {
    if (!g) return;
    g->name = nullptr;
    g->rowLabels = g->rowRptLabels = g->colHeads = g->colRptLabels = nullptr;
    g->rowMarks = g->colMarks = nullptr;
    g->matrix = nullptr;
    g->autoGroups = nullptr;
    g->colValues = nullptr;
    g->flags &= ~GRID_F_RUNTIME;
}

int Grid_FindByUid(const QST_STORE* s, const char* uid) {
    if (!s || !s->grids || !uid) return 0;
    for (int i = 0; i < s->gridSlots; ++i) {
        const GRID_RCD& g = s->grids[i];
        if (!(g.flags & GRID_F_IN_USE)) continue;
        char id[kQstUidSize];
        // Works on a local copy with a forced terminator, so the comparison ends even if the
        // stored ID fills its field.
        std::memcpy(id, g.uid, sizeof id);
        id[kQstUidSize - 1] = 0;
        if (MORVELL_UTIL::StrCmpi(id, uid) == 0) return i + 1;
    }
    return 0;
}

// On success the store owns the record's blocks and rcd is left without pointers. On a result of 0
// rcd keeps them and the caller must free it. Growing may move the slot block, so GRID_RCD
// pointers taken earlier must be fetched again.
int Grid_Add(QST_STORE* s, GRID_RCD* rcd) {
    if (QErr_Enter(kSrcAdd)) return 0;
    if (!s) {
        QErr_Report(kSrcAdd, MVERR_NULL_OBJECT);
        return 0;
    }
    if (!rcd) {
        QErr_Report(kSrcAdd, MVERR_NULL_ARG);
        return 0;
    }
    Qst_CheckUniqueId(s, nullptr, rcd, 0);
    if (QErr_Exit(kSrcAdd)) return 0;
    int slot = 0;
    // The lowest free slot is reused before the block grows, so a deleted grid's number can come
    // back for a new grid.
    for (int i = 0; s->grids && i < s->gridSlots; ++i) {
        if (!(s->grids[i].flags & GRID_F_IN_USE)) {
            slot = i + 1;
            break;
        }
    }
    if (!slot) {
        int old = s->grids ? s->gridSlots : 0;
        int cap = old + kGridSlotGrow;
        GRID_RCD* b = QSho_ReSize(s->grids, int32_t(cap * sizeof(GRID_RCD)));
        if (!b) {
            QErr_Exit(kSrcAdd);
            return 0;
        }
        // New slots must be zeroed, since a clear in-use flag is what marks them free. The first
        // one, old + 1, is taken now and the others wait for later calls.
        std::memset(static_cast<void*>(b + old), 0, size_t(cap - old) * sizeof(GRID_RCD));
        for (int i = old; i < cap; ++i)
            b[i].util.Initialize(ScUtil());
        s->grids = b;
        s->gridSlots = int16_t(cap);
        slot = old + 1;
    }
    GRID_RCD* g = &s->grids[slot - 1];
    std::memcpy(static_cast<void*>(g), rcd, sizeof *g);
    g->util.Initialize(ScUtil());
    g->flags |= GRID_F_IN_USE;
    // Must follow the raw copy: until then both records point to the same blocks, and freeing rcd
    // would destroy the stored grid's.
    Grid_ClearPtrs(rcd);
    if (Proj_Get()) Proj_SetChanged(PROJ_CHG_CONTENT);
    QErr_Exit(kSrcAdd);
    return slot;
}

// *pos is the number of the grid last given, 0 to start. With slots 1 and 3 in use it goes 0, 1,
// 3, and the next call gives 0, leaving *pos at 3 and *out null.
int Grid_Next(QST_STORE* s, int* pos, GRID_RCD** out) {
    if (QErr_Enter(kSrcNext)) return 0;
    if (!s) {
        QErr_Report(kSrcNext, MVERR_NULL_OBJECT);
        return 0;
    }
    if (!pos || (!s->grids && s->gridSlots > 0)) {
        QErr_Report(kSrcNext, MVERR_NULL_ARG);
        return 0;
    }
    int p = *pos < 0 ? 0 : *pos;
    for (int i = p; s->grids && i < s->gridSlots; ++i) {
        if (s->grids[i].flags & GRID_F_IN_USE) {
            *pos = i + 1;
            if (out) *out = &s->grids[i];
            return 1;
        }
    }
    if (out) *out = nullptr;
    return 0;
}

int Grid_NextQst(const GRID_RCD* g, int* pos, int* qst, int reverse) {
    if (QErr_Enter(kSrcNextQst)) return 0;
    if (!g) {
        QErr_Report(kSrcNextQst, MVERR_NULL_OBJECT);
        return 0;
    }
    GRID_MATRIX m = Grid_Matrix(g);
    int err = 0;
    int r = Grid_NextQst(&m, pos, qst, reverse, &err);
    if (err) QErr_Report(kSrcNextQst, uint16_t(err));
    return r;
}

int Grid_GetFirstQstNum(const GRID_RCD* g) {
    if (QErr_Enter(kSrcFirstQst) || !g) return 0;
    int pos = 0, q = 0;
    // The result can be ignored because q stays 0 when nothing is produced. A first cell of 0
    // gives 0 even if later cells hold questions.
    Grid_NextQst(g, &pos, &q, 0);
    if (QErr_Exit(kSrcFirstQst)) return 0;
    return q;
}

int Grid_GetMaxQstNum(const GRID_RCD* g) {
    if (QErr_Enter(kSrcMaxQst) || !g) return 0;
    int pos = 0, q = 0, best = 0;
    while (Grid_NextQst(g, &pos, &q, 0))
        if (q > best) best = q;
    if (QErr_Exit(kSrcMaxQst)) return 0;
    return best;
}

// Tests the single cell against the block, so cells at the front of a short block remain reachable
// here although Grid_Matrix drops such a block whole.
int Grid_IsCellValid(const GRID_RCD* g, int row, int col) {
    return g && g->matrix && row >= 1 && row <= g->rows && col >= 1 && col <= g->cols &&
           (row - 1) + g->rows * (col - 1) < HeldCells(g);
}

int16_t* Grid_GetCellPtr(GRID_RCD* g, int row, int col) {
    if (!Grid_IsCellValid(g, row, col)) return nullptr;
    return &g->matrix[(row - 1) + g->rows * (col - 1)];
}

// Returns the column, with 0 for a position outside. Only the counts matter, so it works without a
// matrix block.
int Grid_PosToRowCol(const GRID_RCD* g, int pos, int* row, int* col) {
    GRID_MATRIX m = Grid_Matrix(g);
    int r = 0, c = 0;
    if (!Grid_PosToCell(&m, pos, &r, &c)) r = c = 0;
    if (row) *row = r;
    if (col) *col = c;
    return c;
}

int Grid_FindQstPos(const GRID_RCD* g, int q) {
    if (!g || !g->matrix || g->rows <= 0 || g->cols <= 0) return 0;
    // Searches from the end, so a question held in several cells gives its last position. The
    // extra question has no position and is not looked at.
    for (int p = HeldCells(g); p >= 1; --p)
        if (g->matrix[p - 1] == q) return p;
    return 0;
}

int Grid_GetColQstNum(const GRID_RCD* g, int col) {
    if (!Grid_IsCellValid(g, 1, col)) return 0;
    return g->matrix[g->rows * (col - 1)];
}

// The question in row 1 stands for the whole column.
int Grid_GetColScaleNum(const GRID_RCD* g, int col) {
    int q = Grid_GetColQstNum(g, col);
    return q ? GlobalScaleOf(q) : 0;
}

float Grid_GetColValueOfQst(const GRID_RCD* g, int q) {
    if (!g || !g->colValues) return Grid_NoValue();
    int p = Grid_FindQstPos(g, q);
    if (!p) return Grid_NoValue();
    int col = (p - 1) / g->rows + 1;
    // The value block may cover fewer columns than the grid has; columns past its end have no
    // value.
    if (col > BlockEntries(g->colValues, 4)) return Grid_NoValue();
    float v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(g->colValues) + 4 * (col - 1), 4);
    return v;
}

void Grid_GetCellName(const GRID_RCD* g, int row, int col, int slot, char* out, int size) {
    if (QErr_Enter(kSrcCellName)) return;
    if (!g) return QErr_Report(kSrcCellName, MVERR_NULL_OBJECT);
    if (!out || size < 1) return QErr_Report(kSrcCellName, MVERR_NULL_ARG);
    std::snprintf(out, size_t(size), "%s", Label(g->rowRptLabels, slot, row - 1));
    const char* c = Label(g->colRptLabels, slot, col - 1);
    if (*c) {
        size_t n = std::strlen(out);
        // The first snprintf terminated out, so n is below size and room for the terminator
        // remains. Labels "Price" and "Shop" give "Price-Shop"; with an empty row label the dash
        // is left out.
        std::snprintf(out + n, size_t(size) - n, "%s%s", n ? "-" : "", c);
    }
    if (!*out) std::snprintf(out, size_t(size), "Untitled %d-%d", row, col);
}

int Grid_IsEqual(const GRID_RCD* a, const GRID_RCD* b) {
    if (QErr_Enter(kSrcIsEqual) || !a || !b) return 0;
    bool ua = a->flags & GRID_F_IN_USE, ub = b->flags & GRID_F_IN_USE;
    // Two free slots count as equal, a free one and a used one do not, and used grids with
    // different counts differ. Question numbers, the extra question and the automatic groups take
    // no part in the comparison.
    if (!ua || !ub || a->rows != b->rows || a->cols != b->cols) return !ua && !ub;
    char ia[kQstUidSize], ib[kQstUidSize];
    std::memcpy(ia, a->uid, sizeof ia);
    std::memcpy(ib, b->uid, sizeof ib);
    ia[kQstUidSize - 1] = ib[kQstUidSize - 1] = 0;
    if (MORVELL_UTIL::StrCmpi(a->name ? a->name : "", b->name ? b->name : "") != 0) return 0;
    if (MORVELL_UTIL::StrCmpi(ia, ib) != 0) return 0;
    if (!Grid_LabelSetsEqual(a->rowLabels, b->rowLabels) ||
        !Grid_LabelSetsEqual(a->rowRptLabels, b->rowRptLabels) ||
        !Grid_MarkBitsEqual(a->rowMarks, b->rowMarks, a->rows) ||
        !Grid_LabelSetsEqual(a->colHeads, b->colHeads) ||
        !Grid_LabelSetsEqual(a->colRptLabels, b->colRptLabels) ||
        !Grid_MarkBitsEqual(a->colMarks, b->colMarks, a->cols))
        return 0;
    if (!a->colValues) return 1;
    int n = BlockEntries(a->colValues, 1);
    return b->colValues && n == BlockEntries(b->colValues, 1) &&
           std::memcmp(a->colValues, b->colValues, size_t(n)) == 0;
}

// Overwrites whatever grid number a question had, which is how questions moved by a split change
// grids. Questions no longer in the grid are not visited, so their old tie must be cleared
// elsewhere.
void Grid_LinkQsts(QST_STORE* s, int n) {
    if (QErr_Enter(kSrcLink)) return;
    GRID_RCD* g = Qst_GridSlot(s, n);
    if (!g) return QErr_Report(kSrcLink, MVERR_RANGE);
    int pos = 0, q = 0;
    while (Grid_NextQst(g, &pos, &q, 0)) {
        QST_RCD* r = StoreQst(s, q);
        if (r) r->grid = int16_t(n);
    }
    if (QErr_Exit(kSrcLink)) return;
    Qst_MarkKindsChanged(KIND_QST);
}

int Grid_HoldsItem(const GRID_RCD* g, uint32_t type, int n) {
    if (QErr_Enter(kSrcHolds) || !g || !(g->flags & GRID_F_IN_USE)) return 0;
    int cells = Cells(g);
    if (type == KIND_QST || type == KIND_SCALE) {
        if (cells > 0 && !g->matrix) {
            QErr_Report(kSrcHolds, MVERR_NULL_ARG);
            return 0;
        }
        int held = HeldCells(g);
        if (type == KIND_QST) {
            // The test of n keeps an extra of 0, meaning none, from matching item number 0.
            if (n > 0 && g->extra == n) return 1;
            for (int i = 0; i < held; ++i)
                if (g->matrix[i] == n) return 1;
            return 0;
        }
        if (g->extra > 0 && GlobalScaleOf(g->extra) == n) return 1;
        for (int i = 0; i < held; ++i)
            if (g->matrix[i] > 0 && GlobalScaleOf(g->matrix[i]) == n) return 1;
        return 0;
    }
    if (type == KIND_QGROUP && g->autoGroups) {
        int k = BlockEntries(g->autoGroups, 2);
        // Entries past the last column are ignored.
        if (k > g->cols) k = g->cols;
        for (int i = 0; i < k; ++i)
            if (n > 0 && g->autoGroups[i] == n) return 1;
    }
    return 0;
}

// Other kinds change nothing here: the record stores no scale numbers, since scales are reached
// through the questions.
void Grid_RenumberItems(GRID_RCD* g, uint32_t type, int from, int to, int* changed) {
    if (QErr_Enter(kSrcRenumber) || !g || from == to) return;
    if (type == KIND_QST) {
        int held = HeldCells(g);
        for (int i = 0; i < held; ++i) {
            // The number goes through a local short because RenumberAnItem needs an address to
            // write to, and the result is stored back.
            short v = g->matrix[i];
            RenumberAnItem(&v, from, to, changed);
            g->matrix[i] = v;
        }
        short v = g->extra;
        RenumberAnItem(&v, from, to, changed);
        g->extra = v;
    } else if (type == KIND_QGROUP && g->autoGroups) {
        int k = BlockEntries(g->autoGroups, 2);
        for (int i = 0; i < k; ++i) {
            short v = g->autoGroups[i];
            RenumberAnItem(&v, from, to, changed);
            g->autoGroups[i] = v;
        }
    }
}

// Overwrites dst without freeing it, so dst must own nothing. The copy has the same ID and
// question numbers; a caller adding it as a new grid must give it a new ID first. If a copy step
// fails, dst may be partly filled and needs Grid_Free.
void Grid_Copy(const GRID_RCD* g, GRID_RCD* dst, int withoutGroups) {
    if (QErr_Enter(kSrcCopy)) return;
    if (!g || !dst) return QErr_Report(kSrcCopy, MVERR_NULL_ARG);
    std::memcpy(static_cast<void*>(dst), g, sizeof *dst);
    // The raw copy shares every block with g, so the pointers are dropped before each block is
    // copied separately. This also drops the runtime flags, which the next line restores.
    Grid_ClearPtrs(dst);
    dst->flags = g->flags;
    dst->util.Initialize(ScUtil());
    if (!(g->flags & GRID_F_IN_USE)) return;
    dst->name = QSho_Copy(g->name);
    dst->matrix = QSho_Copy(g->matrix);
    dst->rowLabels = CopyLabels(g->rowLabels);
    dst->rowRptLabels = CopyLabels(g->rowRptLabels);
    dst->rowMarks = QSho_Copy(g->rowMarks);
    dst->colHeads = CopyLabels(g->colHeads);
    dst->colRptLabels = CopyLabels(g->colRptLabels);
    dst->colMarks = QSho_Copy(g->colMarks);
    dst->colValues = QSho_Copy(g->colValues);
    if (!withoutGroups) dst->autoGroups = QSho_Copy(g->autoGroups);
    QErr_Exit(kSrcCopy);
}

// The questions stay in the store and only lose their tie to the grid. This has to come before
// Grid_Free, because the matrix is what names them.
void Grid_Remove(QST_STORE* s, int n) {
    if (QErr_Enter(kSrcRemove)) return;
    GRID_RCD* g = Qst_GridSlot(s, n);
    if (!g || !(g->flags & GRID_F_IN_USE)) return QErr_Report(kSrcRemove, MVERR_RANGE);
    int pos = 0, q = 0;
    while (Grid_NextQst(g, &pos, &q, 0)) {
        QST_RCD* r = StoreQst(s, q);
        if (r) r->grid = 0;
    }
    if (QErr_Exit(kSrcRemove)) return;
    int k = g->autoGroups ? BlockEntries(g->autoGroups, 2) : 0;
    for (int c = 0; c < k; ++c) {
        int grp = g->autoGroups[c];
        // The column lets go of the group before the group's own tie to the grid is cleared.
        g->autoGroups[c] = 0;
        if (grp > 0) Qst_ClearQGroupGridTie(grp);
    }
    g->flags &= ~GRID_F_IN_USE;
    Grid_Free(g);
    // References to grid n become 0. No other grid is renumbered, as the slot stays in the block.
    if (Proj_Get()) Proj_RenumberItems(KIND_GRID, n, 0);
    QErr_Exit(kSrcRemove);
}

// Tiles go first, while the grid they refer to still exists. An error along the way leaves the
// grid in place, though tiles of earlier documents are already gone.
void Grid_Delete(QST_STORE* s, int n) {
    if (QErr_Enter(kSrcDelete)) return;
    int docs = Qst_DocCount();
    for (int d = 1; d <= docs; ++d) {
        if (!Qst_IsQstnrDoc(d)) continue;
        TILE_LIST* list = Qst_DocBody(d);
        if (!list) continue;
        int t = Tile_FindGrid(list, n);
        if (t > 0) Tile_Delete(list, t, Qst_DocPageGraphics(d), d, 0);
        if (QErr_Exit(kSrcDelete)) return;
    }
    Grid_Remove(s, n);
    if (QErr_Exit(kSrcDelete)) return;
    if (Proj_Get()) Proj_SetChanged(PROJ_CHG_CONTENT);
}

// Returns true when a ranking rule is broken, with the reason in text as a phrase to complete a
// sentence. A column without a rank scale, or without answers, gives 0 and an empty text.
int Grid_CheckRankAns(const GRID_RCD* g, int col, int form, char* text, int size) {
    if (QErr_Enter(kSrcRank)) return 0;
    if (!g) {
        QErr_Report(kSrcRank, MVERR_NULL_OBJECT);
        return 0;
    }
    if (!text || size < 1) {
        QErr_Report(kSrcRank, MVERR_NULL_ARG);
        return 0;
    }
    text[0] = 0;
    if (col < 1 || col > g->cols) return 0;
    QST_STORE* s = Qst_ProjectStore();
    QST_RCD* head = StoreQst(s, Grid_GetColQstNum(g, col));
    SCALE_RCD* sc = head && s->scales ? Scale_GetRecord(s->scales, head->scale) : nullptr;
    if (!sc || Scale_Kind(sc) != SC_RANK) return 0;
    bool ties = sc->rankFlags & (1u << 2);
    bool skips = sc->rankFlags & (1u << 3);
    bool all = sc->rankFlags & (1u << 4);
    int ranks = Scale_RankCount(sc);
    // With ties and skipped levels allowed and no need to answer all, no answer can break a rule.
    if (ties && skips && !all) return 0;
    bool marked[256] = {};
    bool dup = false;
    int answered = 0, high = 0;
    for (int r = 1; r <= g->rows; ++r) {
        const int16_t* cell = Grid_GetCellPtr(const_cast<GRID_RCD*>(g), r, col);
        int v = 0;
        if (!cell || Ans_GetCodedAns(*cell, 0, form, &v) != 0) continue;
        // Values outside 0 to 249 are not counted, which also keeps v inside marked. A 0 counts as
        // answered but marks no level.
        if (v < 0 || v >= 250) continue;
        ++answered;
        if (v >= 1) {
            if (marked[v] && !ties) dup = true;
            marked[v] = true;
            if (v > high) high = v;
        }
    }
    bool notAll = false, skipped = false;
    if (answered > 0) {
        // Compares the number of answered rows, not of different levels, with the number of ranks.
        notAll = all && answered < ranks;
        // Only gaps below the highest level given count as skipped. Answers 1, 3, 3 with no ties
        // or skips allowed set dup and, as 2 is missing, skipped: "it has duplicates and skips
        // levels".
        if (!skips)
            for (int v = 1; v <= high; ++v)
                if (!marked[v]) skipped = true;
    }
    // This phrase carries its own "it" because it comes first whenever it is used; the other two
    // get theirs from the format string when they lead.
    const char* kDup = "it has duplicates";
    const char* kSkip = "skips levels";
    const char* kAll = "does not have all levels answered";
    if (dup && skipped && notAll)
        std::snprintf(text, size_t(size), "%s, %s, and %s", kDup, kSkip, kAll);
    else if (dup && skipped)
        std::snprintf(text, size_t(size), "%s and %s", kDup, kSkip);
    else if (dup && notAll)
        std::snprintf(text, size_t(size), "%s and %s", kDup, kAll);
    else if (dup)
        std::snprintf(text, size_t(size), "%s", kDup);
    else if (skipped && notAll)
        std::snprintf(text, size_t(size), "it %s and %s", kSkip, kAll);
    else if (skipped)
        std::snprintf(text, size_t(size), "it %s", kSkip);
    else if (notAll)
        std::snprintf(text, size_t(size), "it %s", kAll);
    return dup || skipped || notAll;
}
