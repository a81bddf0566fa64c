// Making, appending to and splitting grid tiles.
#include "questionnaire/grid_build.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pmlformat/pml_file.h"
#include "pmlformat/pml_uid.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/project.h"
#include "questionnaire/grid_lists.h"
#include "questionnaire/grid_tile_int.h"
#include "questionnaire/qst_ansarea.h"
#include "questionnaire/qst_gridedit.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/qst_tilefit.h"
#include "questionnaire/scale_list.h"
#include "tiles/tile_access.h"
#include "tiles/tile_copy.h"
#include "tiles/tile_listops.h"

using namespace gridlists;

namespace {

// Error source codes of the public operations. Helpers with a src parameter receive the code of
// the operation that called them, so an error is reported under that operation.
enum : uint16_t {
    kSrcBuild = 0x39E6,
    kSrcSplitRows = 0x39E7,
    kSrcSplitCols = 0x39E8,
    kSrcSplitQsts = 0x39E9,
    kSrcAppend = 0x39EA,
    kSrcFromPml = 0x3DD0,
    kSrcFromTiles = 0x3DD1,
};

// Report labels stay copies of the labels up to this length.
constexpr int kRptLineMax = 98;

// A reference without a store of its own works on the project's store.
QST_STORE* StoreOf(const TILE_REF* ref) {
    return ref && ref->store ? ref->store : Qst_ProjectStore();
}
const DOCUMENT* DocOf(int n) {
    PROJECT* p = Proj_Get();
    DOC_LIST* l = p ? static_cast<DOC_LIST*>(p->slot[PS_DOC_LIST]) : nullptr;
    return l ? Proj_GetDoc(l, n) : nullptr;
}
// The mark for a missing text is turned into an empty string; otherwise it would be copied into
// the labels as if it were text.
std::string Text(const char* s) {
    return s && !Lang_IsNoTextMark(s) ? std::string(s) : std::string();
}
// Null for a number outside the store, an empty slot, a store without scales or a question without
// a scale. Callers pass the result straight on to Scale_Kind.
const SCALE_RCD* ScaleOfQst(QST_STORE* s, int q) {
    const QST_RCD* r = s && q >= 1 && q <= s->count ? s->qsts[q - 1].rcd : nullptr;
    return r && s->scales && r->scale >= 1 ? Scale_GetRecord(s->scales, r->scale) : nullptr;
}

// Row labels from the texts of the rows' questions (column 1), every slot in
// use; the report labels are copies unless a text of the last slot is longer
// than 98 characters, when they are the texts as one plain line of at most
// 98 characters.
bool RowLabelsFromQsts(GRID_RCD* g, QST_STORE* s, const std::vector<int>& qsts) {
    std::vector<int> slots;
    size_t longest = 0;
    for (int slot = -1; Grid_NextLangSlot(&slot);) {
        slots.push_back(slot);
        std::vector<std::string> texts;
        longest = 0;
        for (int q : qsts) {
            const QST_RCD* r = q >= 1 && q <= s->count ? s->qsts[q - 1].rcd : nullptr;
            // A missing question contributes an empty text instead of being skipped, so that label
            // i still belongs to row i.
            texts.push_back(Text(r ? Qst_GetText(r, slot, 1) : nullptr));
            longest = std::max(longest, texts.back().size());
        }
        // The list function works on a local pointer that it may change. It is stored back before
        // the result is tested, so that Grid_Free in the caller reaches the labels even after a
        // failure.
        LANG_LABEL_SET* l = g->rowLabels;
        const int ok = Grid_PutLabelList(&l, slot, texts);
        g->rowLabels = l;
        if (!ok) return false;
    }
    LANG_LABEL_SET* rpt = g->rowRptLabels;
    // With a longest text of 98 characters the labels are copied as they are; with 99 all slots
    // are converted, including those with short texts.
    if (longest <= size_t(kRptLineMax)) {
        Lang_CopyLabelSet(g->rowLabels, &rpt);
    } else {
        for (int slot : slots) {
            std::vector<std::string> lines;
            for (int q : qsts) {
                const QST_RCD* r = q >= 1 && q <= s->count ? s->qsts[q - 1].rcd : nullptr;
                char line[kRptLineMax + 1] = {};
                Qst_TextToPlainLine(s, line, Text(r ? Qst_GetText(r, slot, 1) : nullptr).c_str(),
                                    kRptLineMax);
                lines.emplace_back(line);
            }
            // A failure only ends the loop; the pending error makes the function return false
            // after the pointer has been stored back.
            if (!Grid_PutLabelList(&rpt, slot, lines)) break;
        }
    }
    g->rowRptLabels = rpt;
    return !ScErr_Pending();
}

// Column headings (the same in every slot in use) with copies as report
// labels.
bool ColLabels(GRID_RCD* g, const std::vector<std::string>& labels) {
    // Follows the same pattern as the row labels: the local pointers are stored back on failure
    // too, and the copy is made only when no error is pending.
    LANG_LABEL_SET* h = g->colHeads;
    for (int slot = -1; Grid_NextLangSlot(&slot);)
        if (!Grid_PutLabelList(&h, slot, labels)) break;
    g->colHeads = h;
    LANG_LABEL_SET* rpt = g->colRptLabels;
    if (!ScErr_Pending()) Lang_CopyLabelSet(h, &rpt);
    g->colRptLabels = rpt;
    return !ScErr_Pending();
}

// The tile shape of an n x m grid with new-tile records.
bool Shape(uint16_t src, TILE_REF* ref, int rows, int cols) {
    TILE_GRID* g = ref->grid;
    // Both lists start with entry 0, ahead of the grid's own rows and columns. A grid of 2 rows
    // gets the entries 0, 1, 2, which is why the column arrays can be indexed by column number
    // from 1.
    std::vector<ROW_ENTRY> r(size_t(rows) + 1);
    for (int i = 0; i <= rows; ++i)
        r[size_t(i)].entry = i;
    std::vector<COL_ENTRY> c;
    for (int i = 0; i <= cols; ++i)
        c.push_back(FreshCol(i));
    if (!PutRows(src, g, r) || !PutCols(src, g, c)) return false;
    return !QErr_Exit(src);
}

// The reference pointed at column-list entry i.
TILE_REF AtColumn(const TILE_REF* ref, int i) {
    // Works on a copy, so the walk position of the caller's reference stays as it was. In a
    // transposed tile the column list runs along the rows, so the index goes into walk.row.
    TILE_REF at = *ref;
    if (gridtile::Transposed(ref->grid))
        at.walk.row = int16_t(i);
    else
        at.walk.col = int16_t(i);
    QTile_PointAtColumn(&at, i);
    return at;
}

// Item column i uses a box layout or an entry-width word by its scale and is
// fitted to it.
void MarkAndFit(uint16_t src, TILE_REF* ref, int i, const DOCUMENT* doc, int reset) {
    QST_STORE* s = StoreOf(ref);
    const int scale = ref->gridRcd ? Grid_GetColScaleNum(ref->gridRcd, i) : 0;
    const SCALE_RCD* sc =
        s && s->scales && scale >= 1 ? Scale_GetRecord(s->scales, scale) : nullptr;
    ANS_AREA& a = ref->grid->colAnsAreas[i];
    // The two flags exclude each other: both are cleared and exactly one is set, by the kind of
    // the scale.
    a.flags = uint16_t((a.flags & ~(ANS_F_ENTRY_WIDTH | ANS_F_BOX_LAYOUT)) |
                       (NeedsBoxes(Scale_Kind(sc)) ? ANS_F_BOX_LAYOUT : ANS_F_ENTRY_WIDTH));
    TILE_REF at = AtColumn(ref, i);
    // Without a document there is nothing to fit against, and the column only gets its flag. The
    // flag is set first, so the fitting sees the right kind of area.
    if (doc && s) Grid_ColFitToScale(&at, nullptr, s->scales, doc, reset);
    QErr_Exit(src);
}

// False means the operation has to return at once. An error that was already pending is not
// reported a second time.
bool RequireGridTile(uint16_t src, const TILE_REF* ref) {
    if (QErr_Enter(src)) return false;
    if (!ref || !ref->grid || !(ref->kindWord & TILE_REF_VALID)) {
        QErr_Report(src, 0xD005);
        return false;
    }
    return true;
}

// The new tile of a split: a copy showing grid second, without breaks and
// with an automatic offset from the top.
bool SplitCopy(uint16_t src, TILE_REF* ref, int second, TILE_REF* out) {
    // On success the caller owns the copy and has to insert or free it; on failure it has been
    // freed here.
    Tile_Duplicate(ref, out, 0);
    if (QErr_Exit(src)) return false;
    out->store = StoreOf(ref);
    Grid_TileSetGrid(out, second);
    Tile_SetNewPage(out, 0);
    Tile_SetNewColumn(out, 0);
    Tile_SetNewSection(out, 0);
    Tile_SetDownFromTop(out, TILE_AUTO);
    if (QErr_Exit(src)) {
        Tile_FreeSubRcds(out);
        return false;
    }
    return true;
}

// Inserts an owned tile after tile n (on its page in a paged survey).
void InsertAfter(uint16_t src, TILE_LIST* list, int n, TILE_REF* t, int doc) {
    // The page is taken from tile n, so the new tile lands on the same page as its predecessor; 0
    // is passed for a list without pages.
    const int page = Tile_IsPagedList(list, doc) ? Tile_GetPageOf(list, n) : 0;
    Tile_Insert(list, t, n + 1, page, Qst_DocPageGraphics(doc), doc, 0, 0);
    // After a failed insertion the tile is freed only if it is still marked as owned.
    if (QErr_Exit(src) && t->owned) Tile_FreeSubRcds(t);
}

// Both halves of a split are laid out again; the new one goes after the old.
void FinishSplit(uint16_t src, TILE_REF* ref, TILE_REF* nt, TILE_LIST* list, int n, int doc) {
    Tile_SetUpdFlags(ref, 4, 1);
    Tile_SetUpdFlags(nt, 4, 1);
    InsertAfter(src, list, n, nt, doc);
    QErr_Exit(src);
}

// A question tile for question q of the kind its scale asks for, fitted.
bool QstTile(uint16_t src, QST_STORE* s, int q, int doc, TILE_REF* out) {
    // Hands back an owned tile; on failure it has been freed already, so callers simply return.
    const SCALE_RCD* scale = ScaleOfQst(s, q);
    Tile_NewRef(out, NeedsBoxes(Scale_Kind(scale)) ? TILE_KIND_QST_BOXES : TILE_KIND_QST, 1,
                nullptr, s);
    if (QErr_Exit(src)) return false;
    Tile_SetQstNum(out, q);
    // Fitting needs the document. If the number names none, the tile keeps the layout of a new
    // one.
    if (const DOCUMENT* d = DocOf(doc)) Qst_TileFitToScale(out, scale, d);
    if (QErr_Exit(src)) {
        Tile_FreeSubRcds(out);
        return false;
    }
    return true;
}

} // namespace

void Grid_BuildFromQsts(TILE_REF* ref, int* grid, int rows, int cols, const int16_t* numbers,
                        int rowMajor, const char* name, const DOCUMENT* doc) {
    const uint16_t src = kSrcBuild;
    if (!RequireGridTile(src, ref)) return;
    // The product is formed in 64 bits, so that large row and column counts cannot overflow before
    // they are compared with the limit.
    if (!grid || !numbers || rows < 1 || cols < 1 || int64_t(rows) * cols > kQstMax ||
        gridtile::Transposed(ref->grid))
        return QErr_Report(src, 0xD005);
    QST_STORE* s = StoreOf(ref);
    if (!s) return QErr_Report(src, 0xD005);
    // A grid number of 0 asks for a new grid, whose number is written back. Any other number is
    // only shown in the tile, and its record, questions and groups are left alone.
    const bool fresh = *grid == 0;
    if (fresh) {
        GRID_RCD g;
        Grid_Init(&g, name ? name : "", nullptr);
        g.rows = int16_t(rows);
        g.cols = int16_t(cols);
        g.matrix = QSho_Alloc<int16_t>(2 * rows * cols);
        std::vector<int> firstCol;
        // The matrix is stored column by column whatever order the caller's numbers have. With 3
        // rows the cell in row 1, column 2, both counted from 0, lies at 1 + 3 * 2 = 7.
        for (int j = 0; g.matrix && j < cols; ++j)
            for (int i = 0; i < rows; ++i)
                g.matrix[i + rows * j] =
                    int16_t(Grid_MatrixAt(i, j, rows, cols, rowMajor, numbers));
        // Column 1 fills the first entries of the matrix, so its questions, whose texts become the
        // row labels, are read without further arithmetic.
        for (int i = 0; g.matrix && i < rows; ++i)
            firstCol.push_back(g.matrix[i]);
        std::vector<std::string> heads;
        for (int j = 1; j <= cols; ++j) {
            char h[32];
            std::snprintf(h, sizeof h, "Column %d", j);
            // A single column gets an empty heading, since there is nothing to tell it apart from.
            heads.emplace_back(cols > 1 ? h : "");
        }
        if (QErr_Exit(src) || !RowLabelsFromQsts(&g, s, firstCol) || !ColLabels(&g, heads)) {
            Grid_Free(&g);
            QErr_Exit(src);
            return;
        }
        *grid = Grid_Add(s, &g);
        // Until Grid_Add succeeds the record is freed here; after that it is left to the store.
        if (!*grid) {
            Grid_Free(&g);
            QErr_Exit(src);
            return;
        }
    }
    Grid_TileSetGrid(ref, *grid);
    if (QErr_Exit(src) || !ref->gridRcd) return;
    // The size comes from the grid record and not from the arguments, since an existing grid may
    // have other dimensions.
    if (!Shape(src, ref, ref->gridRcd->rows, ref->gridRcd->cols)) return;
    for (int i = 1; i <= ref->gridRcd->cols && !ScErr_Pending(); ++i)
        MarkAndFit(src, ref, i, doc, 0);
    if (QErr_Exit(src)) return;
    // Linking comes before the groups, and both only apply to a grid made here; an existing one
    // was linked when it was added.
    if (fresh) {
        Grid_LinkQsts(s, *grid);
        Grid_ResyncAutoGroups(s, *grid, 0);
    }
    Tile_SetUpdFlags(ref, 4, 1);
    QErr_Exit(src);
}

void Grid_TileAppendRows(TILE_REF* ref, int n) {
    const uint16_t src = kSrcAppend;
    if (!RequireGridTile(src, ref)) return;
    const GRID_RCD* grid = ref->gridRcd ? ref->gridRcd : Grid_TileGetGrid(ref);
    if (!grid) return QErr_Report(src, 0xD011);
    // The grid record must already include the new rows, so n has to be smaller than its row
    // count. Transposed tiles are refused.
    if (n < 1 || n >= grid->rows || gridtile::Transposed(ref->grid))
        return QErr_Report(src, 0xD005);
    std::vector<ROW_ENTRY> rows = Rows(ref->grid);
    // If the grid has 5 rows after an append of 2, the entries 4 and 5 are added at the end of the
    // tile's list. The tile's own order of the earlier rows is kept.
    for (int r = grid->rows - n + 1; r <= grid->rows; ++r) {
        ROW_ENTRY e;
        e.entry = r;
        rows.push_back(e);
    }
    PutRows(src, ref->grid, rows);
    QErr_Exit(src);
}

// Merged rows need no treatment of their own in the tile; they are appended like any others.
void Grid_TileAppendMergedRows(TILE_REF* ref, int n) {
    Grid_TileAppendRows(ref, n);
}

int Grid_TileRowsAscending(const TILE_REF* ref) {
    if (!ref || !ref->grid) return 1;
    int prev = 0;
    for (const ROW_ENTRY& e : Rows(ref->grid)) {
        if (e.entry <= 0) continue;
        // Equal numbers count as out of order too, so 1, 2, 2 gives 0. Entries of 0 or below are
        // skipped and do not affect the result.
        if (e.entry <= prev) return 0;
        prev = e.entry;
    }
    return 1;
}

void Grid_TileSplitRows(TILE_REF* ref, int doc, TILE_LIST* list, int n, int first, int second,
                        int* notice) {
    const uint16_t src = kSrcSplitRows;
    if (!RequireGridTile(src, ref)) return;
    if (!list || first < 1) return QErr_Report(src, 0xD005);
    TILE_GRID* g = ref->grid;
    // The second argument is true for a change of rows and false for one of columns.
    FreeEntryBits(g, true);
    const bool ascending = Grid_TileRowsAscending(ref) != 0;
    // The notice is only ever set, not cleared, so the caller has to initialise it.
    if (!ascending && notice) *notice = 1;
    TILE_REF nt;
    if (!SplitCopy(src, ref, second, &nt)) return;
    const std::vector<ROW_ENTRY> rows = Rows(g);
    std::vector<ROW_ENTRY> keep, moved(1);
    auto renumbered = [&](ROW_ENTRY e) {
        // Entries of the new tile count from 1 in the second grid: with first = 4, entry 4 becomes
        // 1 and entry 6 becomes 3.
        e.entry = e.entry - first + 1;
        return e;
    };
    if (ascending) {
        // In ascending order one cut is enough. It lies at the first entry that reaches first, and
        // everything behind it moves, including entries of 0 or below, which keep their value. If
        // no entry reaches first, the cut is at the end and no row moves.
        size_t at = rows.size();
        for (size_t i = 0; i < rows.size() && at == rows.size(); ++i)
            if (rows[i].entry >= first) at = i;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (i < at)
                keep.push_back(rows[i]);
            else
                moved.push_back(rows[i].entry > 0 ? renumbered(rows[i]) : rows[i]);
        }
    } else {
        // Out of order there is no single cut, so each row is sorted into a half by its number.
        // Entries of 0 or below cannot be assigned to a half and are dropped; both halves start
        // with one default entry instead.
        keep.resize(1);
        for (const ROW_ENTRY& e : rows) {
            if (e.entry <= 0) continue;
            if (e.entry < first)
                keep.push_back(e);
            else
                moved.push_back(renumbered(e));
        }
    }
    // The copy is not in the list yet, so a failure has to free it here.
    if (!PutRows(src, g, keep) || !PutRows(src, nt.grid, moved)) {
        Tile_FreeSubRcds(&nt);
        return;
    }
    FinishSplit(src, ref, &nt, list, n, doc);
}

void Grid_TileSplitCols(TILE_REF* ref, int doc, TILE_LIST* list, int n, int first, int second,
                        int* notice) {
    const uint16_t src = kSrcSplitCols;
    (void)notice;
    if (!RequireGridTile(src, ref)) return;
    if (!list || first < 1) return QErr_Report(src, 0xD005);
    TILE_GRID* g = ref->grid;
    FreeEntryBits(g, false);
    TILE_REF nt;
    if (!SplitCopy(src, ref, second, &nt)) return;
    std::vector<COL_ENTRY> keep, moved;
    // The copy's own entry 0 is below first and is freed in the loop, so the new tile starts with
    // a fresh one.
    moved.push_back(FreshCol(0));
    // TakeCols hands over the entries, so each one must be either put back or freed. With first =
    // 3 the copy drops 0 to 2 and renumbers 3 and 4 to 1 and 2.
    for (COL_ENTRY& e : TakeCols(nt.grid)) {
        if (e.entry >= first) {
            e.entry = e.entry - first + 1;
            moved.push_back(e);
        } else {
            FreeCol(e);
        }
    }
    // The mirror image for the old tile: entries from first on are freed and the lower ones keep
    // their numbers.
    for (COL_ENTRY& e : TakeCols(g)) {
        if (e.entry >= first)
            FreeCol(e);
        else
            keep.push_back(e);
    }
    const bool ok = PutCols(src, g, keep) && PutCols(src, nt.grid, moved);
    if (!ok) {
        for (COL_ENTRY& e : keep)
            FreeCol(e);
        for (COL_ENTRY& e : moved)
            FreeCol(e);
        Tile_FreeSubRcds(&nt);
        return;
    }
    FinishSplit(src, ref, &nt, list, n, doc);
}

void Grid_TileSplitToQsts(TILE_REF* ref, int doc, TILE_LIST* list, int n, const int16_t* rowMap,
                          int rows, int cols, const int16_t* numbers) {
    const uint16_t src = kSrcSplitQsts;
    if (!RequireGridTile(src, ref)) return;
    if (!list || !numbers || rows < 1 || cols < 1) return QErr_Report(src, 0xD005);
    QST_STORE* s = StoreOf(ref);
    // Takes row and column counted from 1 in an array stored column by column. With 4 rows, row 2
    // of column 3 is read at 1 + 4 * 2 = 9.
    auto qstAt = [&](int r, int c) { return int(numbers[(r - 1) + rows * (c - 1)]); };
    // rowMap gives each old row its number in the remaining grid, or 0 when it turns into
    // questions. A null map means that no row stays.
    bool keepsRow = false;
    for (int r = 0; rowMap && r < rows; ++r)
        keepsRow = keepsRow || rowMap[r] != 0;
    int at = n;
    if (!keepsRow) {
        // Nothing of the grid is left: its tile gives way to the questions.
        const int page = Tile_IsPagedList(list, doc) ? Tile_GetPageOf(list, n) : 0;
        // The page has to be read before this call, because afterwards number n no longer stands
        // for the grid's tile.
        Tile_Delete(list, n, Qst_DocPageGraphics(doc), doc, 0);
        if (QErr_Exit(src)) return;
        // The counter is raised before each insertion, so the first question takes the grid's old
        // place. For n = 5 and a 2 by 2 grid the questions go in at 5 to 8, row by row.
        at = n - 1;
        for (int r = 1; r <= rows && !ScErr_Pending(); ++r)
            for (int c = 1; c <= cols && !ScErr_Pending(); ++c) {
                TILE_REF t;
                if (!QstTile(src, s, qstAt(r, c), doc, &t)) return;
                Tile_Insert(list, &t, ++at, page, Qst_DocPageGraphics(doc), doc, 0, 0);
                if (QErr_Exit(src) && t.owned) Tile_FreeSubRcds(&t);
            }
        QErr_Exit(src);
        return;
    }
    TILE_GRID* g = ref->grid;
    FreeEntryBits(g, true);
    std::vector<ROW_ENTRY> kept;
    std::vector<int> gone; // grid rows that become questions, in list order
    // With the map 1, 0, 2 row 1 stays, row 2 goes to the questions and row 3 becomes row 2.
    // Entries of 0 or below stay as they are, and entries beyond the given rows are dropped.
    for (const ROW_ENTRY& e : Rows(g)) {
        if (e.entry <= 0) {
            kept.push_back(e);
        } else if (e.entry <= rows && rowMap[e.entry - 1]) {
            ROW_ENTRY k = e;
            k.entry = rowMap[e.entry - 1];
            kept.push_back(k);
        } else if (e.entry <= rows) {
            gone.push_back(e.entry);
        }
    }
    if (!PutRows(src, g, kept)) return;
    Tile_SetUpdFlags(ref, 4, 1);
    // The questions follow the remaining grid tile in the order in which the tile showed their
    // rows, which may differ from the order in the grid.
    for (int r : gone)
        for (int c = 1; c <= cols && !ScErr_Pending(); ++c) {
            TILE_REF t;
            if (!QstTile(src, s, qstAt(r, c), doc, &t)) return;
            // The counter moves on after each insertion, so the next question goes behind this one
            // and takes its page from it.
            InsertAfter(src, list, at++, &t, doc);
        }
    QErr_Exit(src);
}

// ---- Tagged format ----

void Pml_MapEntryStyle(int* code, int* needsBox) {
    if (!code) return;
    const int c = *code;
    // Codes 1 to 16 stay as they are and only the box need is derived: 8 stays 8 and needs boxes,
    // 3 stays 3 and does not. A code such as 20 becomes -1 without boxes, which the caller takes
    // as no entry style.
    const bool box = c == 4 || c == 5 || c == 6 || c == 8 || c == 12 || c == 13;
    if (needsBox) *needsBox = box ? 1 : 0;
    if (c < 1 || c > 16) *code = -1;
}

void Pml_MapLabelStyle(int* code) {
    if (!code) return;
    // Code 3 has no case of its own and takes the default, just like codes outside 1 to 7.
    switch (*code) {
    case 1:
        *code = LABEL_NONE;
        break;
    case 2:
        *code = LABEL_HORIZONTAL_ABOVE;
        break;
    case 4:
        *code = LABEL_45_ABOVE;
        break;
    case 5:
        *code = LABEL_VERTICAL_ABOVE;
        break;
    case 6:
        *code = LABEL_STACKED_ABOVE;
        break;
    case 7:
        *code = LABEL_LISTED_ABOVE;
        break;
    default:
        *code = LABEL_RIGHT_OF_BOXES;
        break;
    }
}

// Returns 0 or an error code. Codes that the file object gives back are passed on as they are,
// without being put on the error stack here.
int Grid_TileFromPml(TILE_REF* ref, CPmlFile* file, int q, int t, QST_STORE* store,
                     SCALE_LIST* scales, const int16_t* map, int count, const DOCUMENT* doc) {
    const uint16_t src = kSrcFromPml;
    if (QErr_Enter(src)) return 0xD011;
    if (!ref || !ref->grid) return QErr_Report(src, 0xD011), 0xD011;
    if (!file || !store) return QErr_Report(src, 0xD005), 0xD005;
    int16_t rows = 0, cols = 0, arrangement = 0;
    const char* title = nullptr;
    const char* uid = nullptr;
    if (int16_t rc = file->GetGridProp(q, t, &rows, &cols, &arrangement, &title, &uid)) return rc;
    // The dimensions come from the file, so they are bounded before they are used for the
    // allocation.
    if (rows < 1 || cols < 1 || int(rows) * cols > kQstMax) return QErr_Report(src, 0xD011), 0xD011;
    GRID_RCD g;
    // The identifier from the file is used only if it passes the test; otherwise Grid_Init
    // receives null, as for any other new grid.
    Grid_Init(&g, title ? title : "", uid && TestMorvellUID(uid, 1) ? uid : nullptr);
    g.flags |= GRID_F_IN_USE;
    g.rows = rows;
    g.cols = cols;
    g.matrix = QSho_Alloc<int16_t>(2 * rows * cols);
    if (QErr_Exit(src) || !g.matrix) {
        Grid_Free(&g);
        return 0xD011;
    }
    // For exits while the record still belongs to this function. Once the store has it, errors
    // return directly.
    auto fail = [&](int rc) {
        Grid_Free(&g);
        return rc;
    };
    for (int c = 1; c <= cols; ++c)
        for (int r = 1; r <= rows; ++r) {
            int16_t f = 0;
            if (int16_t rc = file->GetTiField(q, t, r, c, &f)) return fail(rc);
            // The field number comes from the file: only mapped fields count.
            g.matrix[(r - 1) + rows * (c - 1)] =
                int16_t(map && f >= 1 && f <= count ? map[f - 1] : 0);
        }
    std::vector<std::string> rowLabels, rowRpt, colLabels, colRpt;
    for (int r = 1; r <= rows; ++r) {
        const char *label = nullptr, *prefix = nullptr;
        if (int16_t rc = file->GetGridFldLabelPrefix(q, t, r, 0, &label, &prefix)) return fail(rc);
        // The texts are copied at once, as the file object only lends pointers. The prefix becomes
        // the row's report label and, below, the suffix becomes the column's.
        rowLabels.emplace_back(label ? label : "");
        rowRpt.emplace_back(prefix ? prefix : "");
    }
    for (int c = 1; c <= cols; ++c) {
        const char *label = nullptr, *suffix = nullptr;
        if (int16_t rc = file->GetGridScLabelSuffix(q, t, 0, c, &label, &suffix)) return fail(rc);
        colLabels.emplace_back(label ? label : "");
        colRpt.emplace_back(suffix ? suffix : "");
    }
    {
        LANG_LABEL_SET *rl = nullptr, *rr = nullptr, *cl = nullptr, *cr = nullptr;
        const bool ok = Grid_PutLabelList(&rl, 0, rowLabels) && Grid_PutLabelList(&rr, 0, rowRpt) &&
                        Grid_PutLabelList(&cl, 0, colLabels) && Grid_PutLabelList(&cr, 0, colRpt);
        // The four sets are handed to the record before the result is checked, so that fail also
        // frees those made before the error.
        g.rowLabels = rl;
        g.rowRptLabels = rr;
        g.colHeads = cl;
        g.colRptLabels = cr;
        if (!ok) return fail(0xD011);
    }
    // A grid in use that equals this one is shown instead of a second copy.
    int n = 0;
    GRID_RCD* found = nullptr;
    for (int pos = 0; Grid_Next(store, &pos, &found);)
        if (Grid_IsEqual(found, &g)) {
            // pos has advanced to the number of the grid just found, so it serves as the grid
            // number for the tile.
            n = pos;
            break;
        }
    if (n) {
        Grid_Free(&g);
    } else {
        n = Grid_Add(store, &g);
        if (!n) return fail(0xD011);
    }
    // Set before the tile is filled, because the helpers further down find the scales through the
    // reference's store.
    ref->store = store;
    Grid_TileSetGrid(ref, n);
    Grid_LinkQsts(store, n);
    // The column arrays get their entries from Shape, so it has to come before the layouts are
    // read into them.
    if (QErr_Exit(src) || !Shape(src, ref, rows, cols)) return 0xD011;
    for (int c = 1; c <= cols; ++c) {
        int16_t labels = 0, entry = 0, flags = 0, scale = 0;
        if (int16_t rc = file->GetTiLayout(q, t, 0, c, &labels, &entry, &flags, &scale)) return rc;
        ANS_AREA& a = ref->grid->colAnsAreas[c];
        a.flags =
            uint16_t((a.flags & ~ANS_F_RIGHT_OF_TEXT) | ((flags & 1) ? ANS_F_RIGHT_OF_TEXT : 0));
        int code = entry, box = 0, style = labels;
        Pml_MapEntryStyle(&code, &box);
        Pml_MapLabelStyle(&style);
        if (code > 0) {
            a.flags = uint16_t((a.flags & ~(ANS_F_LAYOUT | ANS_F_ENTRY_WIDTH | ANS_F_BOX_LAYOUT)) |
                               unsigned(code) | (box ? ANS_F_BOX_LAYOUT : ANS_F_ENTRY_WIDTH));
            if (box) {
                BOX_LAYOUT& b = ref->grid->colBoxes[c];
                // The label style is kept from bit 12 upwards: a value of 5 is stored as 0x5000,
                // and the other bits of the word stay.
                b.flags = (b.flags & ~BOX_F_LABEL_STYLE) | (uint32_t(style) << 12);
            }
            TILE_REF at = AtColumn(ref, c);
            // A scale list given by the caller goes before the store's own.
            if (doc) Grid_ColFitToScale(&at, nullptr, scales ? scales : store->scales, doc, 0);
        } else {
            // No entry style: the column takes its scale's defaults.
            MarkAndFit(src, ref, c, doc, 1);
        }
        if (QErr_Exit(src)) return 0xD011;
    }
    Tile_SetUpdFlags(ref, 4, 1);
    return QErr_Exit(src) ? 0xD011 : 0;
}

// ---- Question tiles ----

int Grid_TileFromQstTiles(TILE_REF* ref, int rows, int cols, TILE_LIST* list, const int* first,
                          const char* const* labels, TILE_REF* const* models, const DOCUMENT* doc) {
    const uint16_t src = kSrcFromTiles;
    if (QErr_Enter(src)) return 0xD011;
    if (!ref || !ref->grid || rows < 1 || cols < 1 || int64_t(rows) * cols > kQstMax || !list ||
        !first || !labels || !models || !doc || gridtile::Transposed(ref->grid))
        return QErr_Report(src, 0xD005), 0xD005;
    // All models are checked before the store is touched, so an unusable one leaves no half-made
    // grid behind.
    for (int c = 0; c < cols; ++c) {
        const TILE_REF* m = models[c];
        if (!m || !(m->kindWord & TILE_REF_VALID) || !(m->qst || m->qstBoxes) || !m->ans ||
            (!m->qst && !m->qstBoxes))
            return QErr_Report(src, 0xD011), 0xD011;
    }
    QST_STORE* s = StoreOf(ref);
    if (!s) return QErr_Report(src, 0xD005), 0xD005;
    // The questions, cell by cell.
    std::vector<int16_t> cells(size_t(rows) * size_t(cols), 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            TILE_REF tr;
            // The tiles lie row by row in the list, and first holds each column's starting number.
            // With 3 columns starting at 10, 11 and 12, the second column in the third row is tile
            // 11 + 3 * 2 = 17.
            Tile_GetRef(list, &tr, first[c] + cols * r, s);
            cells[size_t(r + rows * c)] = int16_t(Tile_GetQstNum(&tr));
            // The tile takes over the indent of the very first question, unless that one is
            // automatic.
            if (r == 0 && c == 0 && tr.para && tr.para->leftIndent != TILE_AUTO)
                ref->grid->qRowIndent = tr.para->leftIndent;
        }
    if (QErr_Exit(src)) return 0xD011;
    GRID_RCD g;
    Grid_Init(&g, "Untitled", nullptr);
    g.rows = int16_t(rows);
    g.cols = int16_t(cols);
    g.matrix = QSho_Alloc<int16_t>(int32_t(cells.size() * 2));
    if (g.matrix) std::memcpy(g.matrix, cells.data(), cells.size() * 2);
    std::vector<int> firstCol(cells.begin(), cells.begin() + rows);
    std::vector<std::string> heads;
    for (int c = 0; c < cols; ++c)
        heads.emplace_back(labels[c] ? labels[c] : "");
    if (QErr_Exit(src) || !g.matrix || !RowLabelsFromQsts(&g, s, firstCol) ||
        !ColLabels(&g, heads)) {
        Grid_Free(&g);
        QErr_Exit(src);
        return 0xD011;
    }
    g.autoGroups = QSho_Alloc<int16_t>(2 * cols);
    // Zeroed entries mean that no column has a group yet, which is what a later
    // Grid_SyncAutoGroups without force looks for.
    if (g.autoGroups) std::memset(g.autoGroups, 0, size_t(2 * cols));
    const int n = QErr_Exit(src) ? 0 : Grid_Add(s, &g);
    if (!n) {
        Grid_Free(&g);
        QErr_Exit(src);
        return 0xD011;
    }
    ref->store = s;
    Grid_TileSetGrid(ref, n);
    Grid_LinkQsts(s, n);
    if (QErr_Exit(src) || !Shape(src, ref, rows, cols)) return 0xD011;
    TILE_GRID* tg = ref->grid;
    // These two styles apply to the tile as a whole and so come from the first column's model; the
    // rest is taken per column.
    tg->scaleStyle = models[0]->ans->labelStyle;
    tg->labelStyle = models[0]->para ? models[0]->para->textStyle : tg->labelStyle;
    for (int c = 1; c <= cols; ++c) {
        const TILE_REF* m = models[c - 1];
        ANS_AREA& a = tg->colAnsAreas[c];
        const uint16_t keep = ANS_F_LAYOUT | ANS_F_LINES;
        // The layout and line bits are replaced by the model's. The two flags for boxes and entry
        // width are cleared along with them, and one of them is set again below.
        a.flags = uint16_t((a.flags & ~(keep | ANS_F_ENTRY_WIDTH | ANS_F_BOX_LAYOUT)) |
                           (m->ans->flags & keep));
        a.labelStyle = m->ans->labelStyle;
        if (m->qstBoxes) {
            const BOX_LAYOUT& mb = m->qstBoxes->box;
            BOX_LAYOUT& b = tg->colBoxes[c];
            a.flags |= ANS_F_BOX_LAYOUT;
            b.boxStep = mb.boxStep;
            b.firstBox = mb.firstBox;
            b.entryWidth = mb.entryWidth;
            const uint32_t copied = BOX_F_COLUMNS | BOX_F_LABEL_STYLE | BOX_F_LABEL_LINES;
            // Only the listed parts of the word come from the model; the remaining bits keep the
            // values of the new column.
            b.flags = (b.flags & ~copied) | (mb.flags & copied);
            const int style = int((b.flags >> 12) & 0xF);
            if (style >= LABEL_HORIZONTAL_ABOVE && style <= LABEL_LISTED_ABOVE)
                a.flags |= ANS_F_RIGHT_OF_TEXT;
        } else {
            a.flags |= ANS_F_ENTRY_WIDTH;
            tg->colTails[c].entryWidth = m->qst->tail.entryWidth;
        }
        TILE_REF at = AtColumn(ref, c);
        // Fitting comes last because it starts from the flags, widths and styles just copied.
        Grid_ColFitToScale(&at, nullptr, s->scales, doc, 0);
        if (QErr_Exit(src)) return 0xD011;
    }
    Tile_SetUpdFlags(ref, 4, 1);
    return QErr_Exit(src) ? 0xD011 : 0;
}
