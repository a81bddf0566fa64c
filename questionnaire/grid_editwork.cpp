// The grid work area of a grid edit: load, commit, apply to tiles, compare.
#include "questionnaire/grid_editwork.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "answers/formsel.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/docview.h"
#include "project/projchange.h"
#include "project/project.h"
#include "questionnaire/grid_lists.h"
#include "questionnaire/grid_tile_int.h"
#include "questionnaire/qst_ansarea.h"
#include "questionnaire/qst_gridedit.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/qst_tilefit.h"
#include "questionnaire/scale_list.h"
#include "tiles/tile_access.h"
#include "tiles/tile_clear.h"
#include "tiles/tile_multi.h"
#include "util/packedstr.h"

using namespace gridlists;

// Grid_CommitEdit stores this when the name item is set but the work area holds a null or empty
// name, so an edit cannot leave a grid with an empty title.
const char* const kGridDefaultName = "Untitiled Grid";

namespace {

// Error sources for the entry points below. The helpers take the source as a parameter, so a bad
// row list found in LoadRows is reported under kSrcLoad and one found in ApplyRows under
// kSrcApply.
enum : uint16_t {
    kSrcLoad = 0x39E0,
    kSrcCommit = 0x39E1,
    kSrcCommitTile = 0x39E2,
    kSrcApply = 0x39E3,
    kSrcCmpLists = 0x39E4,
    kSrcCmpSettings = 0x3E20,
    kSrcFreeSet = 0x39E5,
};

constexpr int kCellNameMax = kQstRptLabelMax;

// Gives null for a missing set and for a set whose edit is of another kind, because work is an
// untyped pointer that editKind alone tells how to cast. Load and commit treat null as an error,
// while Grid_ApplyToTile passes it on and then copies just the tile settings.
GRID_EDIT_WORK* WorkOf(QST_EDIT_SET* set) {
    return set && set->editKind == QST_EDIT_KIND_GRID ? static_cast<GRID_EDIT_WORK*>(set->work)
                                                      : nullptr;
}
const GRID_EDIT_WORK* WorkOf(const QST_EDIT_SET* set) {
    return set && set->editKind == QST_EDIT_KIND_GRID
               ? static_cast<const GRID_EDIT_WORK*>(set->work)
               : nullptr;
}
// A null mask reads as nothing marked.
bool On(const QST_EDIT_MARKS* m, int item) {
    return m && Edit_PropMaskTest(m, item, 0) != 0;
}
// Tests before clearing, so an item may be turned off twice, as happens when the list comparison
// and the settings comparison both reject the row bits.
void Off(QST_EDIT_MARKS* m, int item) {
    if (On(m, item)) Edit_PropMaskClear(m, item);
}
int Kind(uint32_t flags) {
    return int(flags & GRID_WORK_KIND);
}
// Bit i sits in byte i / 8, lowest bit first: i = 10 is bit 2 of byte 1. A missing table or an
// index past its end reads as 0, so a short table behaves as if padded with clear bits.
bool BitOf(const uint8_t* bits, int i) {
    if (!bits || i < 0 || i / 8 >= ScUtil()->ShoSize(bits)) return false;
    return (bits[i / 8] >> (i % 8)) & 1;
}
// Compares the bytes, not the numbers, so a value matches itself even if its pattern is a NaN,
// which == would call unequal.
bool SameValue(float a, float b) {
    return std::memcmp(&a, &b, 4) == 0;
}
bool IsNoValue(float v) {
    return SameValue(v, Grid_NoValue());
}
// Without an open project there is nobody to tell, so the call is skipped.
void Notify(uint32_t kind, int n) {
    if (Proj_Get()) Proj_NotifyItemChanged(kind, n);
}
// Turns both a null text and the no-text mark into an empty string, so label lists and headings
// can be built and compared as plain strings.
std::string Text(const char* s) {
    return s && !Lang_IsNoTextMark(s) ? std::string(s) : std::string();
}
// Scale numbers count from 1. A number below 1 or a store without scales gives null, which the
// callers hand on to Scale_Kind or test themselves.
const SCALE_RCD* ScaleNum(QST_STORE* s, int n) {
    return s && s->scales && n >= 1 ? Scale_GetRecord(s->scales, n) : nullptr;
}

// A grid question answered by some form makes its row or column answered.
bool Answered(QST_STORE* s, const GRID_RCD* g, int row, int col) {
    // A row or column of 0 means the whole axis: (e, 0) looks along row e and (0, e) down column
    // e. The scan stops at the first answered question and passes over cells whose number lies
    // outside the store or whose store entry has no record.
    for (int r = row ? row : 1; r <= (row ? row : g->rows); ++r)
        for (int c = col ? col : 1; c <= (col ? col : g->cols); ++c) {
            const int16_t* p = Grid_GetCellPtr(const_cast<GRID_RCD*>(g), r, c);
            const QST_RCD* q = p && *p >= 1 && *p <= s->count ? s->qsts[*p - 1].rcd : nullptr;
            if (q && (q->flags & QST_F_ANSWERED)) return true;
        }
    return false;
}

// ---- Loading ----

// A work entry for tile list entry e at place (1-based, 0 when not shown).
template <class W> void EntryKind(W* w, int e, int place) {
    // The sign of e picks the kind: 3 gives an item with old number 3, 0 a blank, -2 a heading.
    // Flag bits outside GRID_WORK_KIND are kept.
    w->place = int16_t(place);
    // Blanks and headings keep old number 0. On an item, 0 means a row or column the grid does not
    // have yet, and the commit relies on that to create its questions.
    w->oldNum = 0;
    if (e > 0) {
        w->flags = (w->flags & ~GRID_WORK_KIND) | GRID_WORK_ITEM;
        w->oldNum = int16_t(e);
    } else if (e == 0) {
        w->flags = (w->flags & ~GRID_WORK_KIND) | GRID_WORK_BLANK;
    } else {
        w->flags = (w->flags & ~GRID_WORK_KIND) | GRID_WORK_HEADING;
    }
}

// The work entries of an axis: the tile's list entries (when its list is
// edited), then the grid rows (columns) the list does not show. False after
// 0xD011 for an entry beyond the grid or more entries than the work area
// holds.
bool AxisEntries(uint16_t src, const std::vector<int>& listed, int gridCount, bool listEdited,
                 std::vector<int>* entries, bool* leavesOut) {
    // Index 0 is unused so that grid numbers index directly. With gridCount 4 and a listed 0, 3, 1
    // the result is 0, 3, 1, 2, 4: the tile's order first, then the missing numbers rising.
    std::vector<bool> shown(size_t(std::max(gridCount, 0)) + 1, false);
    for (int e : listed) {
        // Checked before the entry is used as an index into shown.
        if (e > gridCount) {
            QErr_Report(src, 0xD011);
            return false;
        }
        if (e > 0) shown[size_t(e)] = true;
        entries->push_back(e);
    }
    for (int r = 1; r <= gridCount; ++r)
        if (!shown[size_t(r)]) {
            // When the list is not edited, listed is empty and the whole grid lands here, so that
            // case must not count as a tile leaving rows out.
            entries->push_back(r);
            *leavesOut = *leavesOut || listEdited;
        }
    // The loaders write straight into the fixed arrays of the work area by entry index, so the
    // total has to be checked before they start.
    if (int(entries->size()) > kGridEditMax) {
        QErr_Report(src, 0xD011);
        return false;
    }
    return true;
}

// Builds one work row per entry from AxisEntries. The first tileRows.size() entries stand for the
// tile's list in its order, and the rest are grid rows the tile does not show. Needs a grid record
// and a work area just initialised by Grid_LoadEditWork.
bool LoadRows(uint16_t src, TILE_REF* ref, GRID_EDIT_WORK* w, const QST_EDIT_MARKS* m, QST_STORE* s,
              const GRID_RCD* grid, int slot) {
    TILE_GRID* g = ref->grid;
    const bool listEdited = On(m, QST_ITEM_ROW_LAYOUT);
    // Without the row layout item this stays empty, so the rows are loaded with place 0 and
    // without the hidden flag or tile bits.
    const std::vector<ROW_ENTRY> tileRows = listEdited ? Rows(g) : std::vector<ROW_ENTRY>{};
    std::vector<int> listed, entries;
    for (const ROW_ENTRY& e : tileRows)
        listed.push_back(e.entry);
    bool leavesOut = false;
    if (!AxisEntries(src, listed, grid->rows, listEdited, &entries, &leavesOut)) return false;
    const std::vector<std::string> headings = Strings(g->p96);
    const LANG_TABLE* table = Lang_ProjectTable();
    for (size_t i = 0; i < entries.size() && !ScErr_Pending(); ++i) {
        GRID_EDIT_ROW* row = &w->rows[i];
        Grid_InitEditRow(row, 0);
        // The count grows together with the initialised entries, so a stop on a pending error
        // leaves no uninitialised row inside rowCount.
        w->rowCount = int16_t(i + 1);
        const bool inTile = i < tileRows.size();
        const int e = entries[i];
        EntryKind(row, e, inTile ? int(i) + 1 : 0);
        // ApplyRows skips hidden rows, which keeps a row the tile leaves out from appearing there
        // after the edit, while the commit still sees it and keeps it in the grid.
        if (!inTile && listEdited) row->flags |= GRID_WORK_HIDDEN;
        if (inTile) {
            if (tileRows[i].bitA) row->flags |= GRID_WORK_TILE_BIT_A;
            if (tileRows[i].bitB) row->flags |= GRID_WORK_TILE_BIT_B;
            // In a transposed tile the sizes belong to the row list; otherwise LoadCols takes them
            // from the column table. ApplyRows writes number back as the entry's width.
            if (gridtile::Transposed(g)) row->number = int16_t(tileRows[i].width);
        }
        if (e < 0) {
            // Heading entry -k uses text k - 1, so -1 is the first text. An entry beyond the texts
            // loads as an empty heading.
            const size_t k = size_t(-e - 1);
            row->heading = int16_t(-e);
            Lang_SetText(row->label, slot, k < headings.size() ? headings[k].c_str() : "");
            if (leavesOut) row->flags |= GRID_WORK_LOAD_MARK;
        } else if (e > 0) {
            Lang_SetTextFromLabel(table, row->label, grid->rowLabels, e - 1);
            Lang_SetTextFromLabel(table, row->rptLabel, grid->rowRptLabels, e - 1);
            // Rows whose grid content is not being edited are marked; headings get the same mark
            // above when the tile leaves grid rows out.
            if (!On(m, QST_ITEM_GRID_ROWS)) row->flags |= GRID_WORK_LOAD_MARK;
            if (BitOf(grid->rowMarks, e - 1)) row->flags |= GRID_WORK_MARK;
            if (Answered(s, grid, e, 0)) row->flags |= GRID_WORK_ANSWERED;
        }
    }
    return !QErr_Exit(src);
}

// Copies the tile's settings for list position i (from 0) to the work column. The three tables are
// tested one by one for room for i + 1 records, so a missing or short table leaves the work
// column's initial values alone.
void LoadColRecords(const TILE_GRID* g, int i, GRID_EDIT_COL* col) {
    MORVELL_UTIL* u = ScUtil();
    if (g->colAnsAreas && u->ShoSize(g->colAnsAreas) >= int32_t((i + 1) * sizeof(ANS_AREA))) {
        col->ans = g->colAnsAreas[i];
        // The line above copies the whole struct including its pointer member, so this has to
        // follow before the work column is used. FromWork does the same on the way back.
        Tile_ClearAnsAreaPtr(&col->ans);
    }
    if (col->tail && g->colTails && u->ShoSize(g->colTails) >= int32_t((i + 1) * sizeof(QST_TAIL)))
        *col->tail = g->colTails[i];
    if (g->colBoxes && u->ShoSize(g->colBoxes) >= int32_t((i + 1) * sizeof(BOX_LAYOUT))) {
        // The work column's own box layout is released before CopyBox writes a new one over it.
        Tile_FreeBoxLayout(&col->box);
        CopyBox(g->colBoxes[i], &col->box);
    }
}

// Column counterpart of LoadRows. On top of labels and marks it takes over the column's scale,
// question settings, column value and answer-entry records, which the commit and ApplyCols later
// read from the work column.
bool LoadCols(uint16_t src, TILE_REF* ref, GRID_EDIT_WORK* w, const QST_EDIT_MARKS* m, QST_STORE* s,
              const GRID_RCD* grid, int slot, const DOCUMENT* doc) {
    TILE_GRID* g = ref->grid;
    const bool listEdited = On(m, QST_ITEM_COL_LAYOUT);
    std::vector<int> listed, entries;
    const gridtile::LIST16 l = gridtile::ListOf(g->colList, g->colCount);
    for (int i = 0; listEdited && i < l.count; ++i)
        listed.push_back(l.entries[i]);
    const size_t inTileCount = listed.size();
    bool leavesOut = false;
    if (!AxisEntries(src, listed, grid->cols, listEdited, &entries, &leavesOut)) return false;
    const std::vector<std::string> headings = Strings(g->p108);
    const LANG_TABLE* table = Lang_ProjectTable();
    for (size_t i = 0; i < entries.size() && !ScErr_Pending(); ++i) {
        GRID_EDIT_COL* col = &w->cols[i];
        Grid_InitEditCol(col, 0);
        w->colCount = int16_t(i + 1);
        const bool inTile = i < inTileCount;
        const int e = entries[i];
        EntryKind(col, e, inTile ? int(i) + 1 : 0);
        if (!inTile && listEdited) col->flags |= GRID_WORK_HIDDEN;
        if (inTile) {
            if (BitOf(static_cast<const uint8_t*>(g->p188[0]), int(i)))
                col->flags |= GRID_WORK_TILE_BIT_A;
            if (BitOf(static_cast<const uint8_t*>(g->p188[1]), int(i)))
                col->flags |= GRID_WORK_TILE_BIT_B;
            // Widths come from the column table for a tile that is not transposed. A position the
            // table does not hold keeps the number set by Grid_InitEditCol.
            if (!gridtile::Transposed(g) && gridtile::Holds16(g->p188[4], int(i)))
                col->number = int16_t(gridtile::Value16(g->p188[4], int(i)));
        }
        if (e < 0) {
            const size_t k = size_t(-e - 1);
            col->headIndex = int16_t(-e);
            Lang_SetText(col->heading, slot, k < headings.size() ? headings[k].c_str() : "");
            if (leavesOut) col->flags |= GRID_WORK_LOAD_MARK;
            continue;
        }
        if (e == 0) continue;
        Lang_SetTextFromLabel(table, col->heading, grid->colHeads, e - 1);
        Lang_SetTextFromLabel(table, col->rptLabel, grid->colRptLabels, e - 1);
        if (!On(m, QST_ITEM_GRID_COLS)) col->flags |= GRID_WORK_LOAD_MARK;
        if (BitOf(grid->colMarks, e - 1)) col->flags |= GRID_WORK_MARK;
        if (Answered(s, grid, 0, e)) col->flags |= GRID_WORK_ANSWERED;
        col->scale = int16_t(Grid_GetColScaleNum(grid, e));
        // One question stands for the column: its settings fill the work column, and its number
        // finds the column value. If the number lies outside the store, the settings are left as
        // initialised.
        const int first = Grid_GetColQstNum(grid, e);
        if (const QST_RCD* q = first >= 1 && first <= s->count ? s->qsts[first - 1].rcd : nullptr)
            Grid_EditColTakeQst(q, col);
        const float v = Grid_GetColValueOfQst(grid, first);
        col->forcedSum = v;
        // Bit 0 tells whether the column has a value. The commit wants both this bit and a real
        // value before it stores one.
        col->forcedSumFlags = IsNoValue(v) ? 0 : 1;
        if (inTile) {
            LoadColRecords(g, int(i), col);
        } else {
            // A column the tile does not show gets a fresh area for its scale.
            const SCALE_RCD* scale = ScaleNum(s, col->scale);
            // The area kind, boxes or entry width, is chosen from the scale before the fitting
            // call below works on the column. ApplyCols keeps the same order for new columns.
            col->ans.flags =
                uint16_t(col->ans.flags |
                         (NeedsBoxes(Scale_Kind(scale)) ? ANS_F_BOX_LAYOUT : ANS_F_ENTRY_WIDTH));
            if (doc) Grid_ColFitToScale(ref, col, s->scales, doc, 1);
        }
    }
    return !QErr_Exit(src);
}

} // namespace

// Fills the work area of a grid edit set from the tile and its grid, as far as the set's marks ask
// for. Whatever the work area held before is thrown away. Grid_CommitEdit then writes it to the
// grid, and Grid_ApplyToTile to tiles.
void Grid_LoadEditWork(TILE_REF* ref, QST_EDIT_SET* set, const DOCUMENT* doc) {
    const uint16_t src = kSrcLoad;
    if (QErr_Enter(src)) return;
    GRID_EDIT_WORK* w = WorkOf(set);
    if (!ref || !ref->grid || !w) return QErr_Report(src, 0xD005);
    QST_STORE* s = ref->store ? ref->store : Qst_ProjectStore();
    const GRID_RCD* grid = ref->gridRcd ? ref->gridRcd : Grid_TileGetGrid(ref);
    if (!grid || !s) return QErr_Report(src, 0xD005);
    const QST_EDIT_MARKS* m = &set->marks;
    const int slot = doc ? doc->language : 0;
    Grid_FreeEditWork(w);
    Grid_InitEditWork(w);
    if (QErr_Exit(src)) return;
    // Either item needs the rows: the layout item for the tile's list, the grid item for the
    // labels and marks. Within LoadRows the items decide which flags are set.
    if ((On(m, QST_ITEM_ROW_LAYOUT) || On(m, QST_ITEM_GRID_ROWS)) &&
        !LoadRows(src, ref, w, m, s, grid, slot))
        return;
    if ((On(m, QST_ITEM_COL_LAYOUT) || On(m, QST_ITEM_GRID_COLS)) &&
        !LoadCols(src, ref, w, m, s, grid, slot, doc))
        return;
    if (On(m, GRID_ITEM_NAME)) w->name = QSho_Copy(grid->name);
    // Bit 0 of the work flags mirrors bit 0x10 of the grid's flags, and Grid_CommitEdit copies it
    // back whatever the marks say.
    w->flags = (w->flags & ~1u) | ((grid->flags & 0x10) ? 1u : 0u);
    w->gridRows = grid->rows;
    w->gridCols = grid->cols;
    // Bits 6 to 8 of the grid word less one, not below 0: a field of 3 loads as 2, and both 1 and
    // 0 load as 0.
    w->numLevel = int16_t(std::max(0, int((ref->grid->gridWord >> 6) & 7) - 1));
    QErr_Exit(src);
}

// ---- Committing ----

namespace {

// How one axis changes in a commit. oldNum[k - 1] is the number that new row (column) k had
// before: moving row 3 to the front, adding a row after it and dropping row 2 of a three-row grid
// gives 3, 0, 1.
struct AXIS {
    bool on = false;         // the mask item of the grid's rows (columns)
    std::vector<int> oldNum; // per new row (column), 0 for a new one
    bool structure = false, labels = false, rpt = false;
};

// Numbers the work entries of kind 0 and tells what changed.
// The two texts of a work entry (read by value: the entries are packed).
inline LANG_TEXT_SET* LabelOf(const GRID_EDIT_ROW& e) {
    return e.label;
}
inline LANG_TEXT_SET* LabelOf(const GRID_EDIT_COL& e) {
    return e.heading;
}
inline LANG_TEXT_SET* RptOf(const GRID_EDIT_ROW& e) {
    return e.rptLabel;
}
inline LANG_TEXT_SET* RptOf(const GRID_EDIT_COL& e) {
    return e.rptLabel;
}

template <class W>
void NumberAxis(AXIS* ax, W* entries, int count, int gridCount, LANG_LABEL_SET* labels,
                LANG_LABEL_SET* rpt) {
    // Numbers the items 1, 2, ... in work order, skipping blanks and headings, which get 0. Old
    // numbers 1, 3 and a new entry become 1, 2, 3, and structure is set because 3 became 2.
    // MarkBits, the cell rebuild and the tile lists all read newNum, so this must run first.
    const LANG_TABLE* table = Lang_ProjectTable();
    int k = 0;
    for (int i = 0; i < count; ++i) {
        W& e = entries[i];
        if (Kind(e.flags) != GRID_WORK_ITEM) {
            // An entry that had a grid number but is no longer an item takes its row or column out
            // of the grid.
            if (e.oldNum) ax->structure = true;
            e.newNum = 0;
            continue;
        }
        e.newNum = int16_t(++k);
        if (e.oldNum != e.newNum) ax->structure = true;
        ax->oldNum.push_back(e.oldNum);
        if (!e.oldNum || !Lang_TextEqualsLabel(table, LabelOf(e), labels, e.oldNum - 1))
            ax->labels = true;
        if (!e.oldNum || !Lang_TextEqualsLabel(table, RptOf(e), rpt, e.oldNum - 1)) ax->rpt = true;
    }
    // Catches rows dropped at the end, which change no remaining number: items 1 and 2 of a
    // three-row grid keep their numbers, but k is 2.
    if (k != gridCount) ax->structure = true;
}

// The label sets of an axis from the work entries, every slot in use.
template <class W>
bool PutAxisLabels(const W* entries, int count, LANG_LABEL_SET** labels, LANG_LABEL_SET** rpt) {
    // Both lists get one string per item, empty where a slot has no text, so that index k - 1 in a
    // list belongs to new number k. On a failure some slots may have been written already.
    for (int slot = -1; Grid_NextLangSlot(&slot);) {
        std::vector<std::string> l, r;
        for (int i = 0; i < count; ++i) {
            if (Kind(entries[i].flags) != GRID_WORK_ITEM) continue;
            l.push_back(Text(Lang_GetText(LabelOf(entries[i]), slot, 1)));
            r.push_back(Text(Lang_GetText(RptOf(entries[i]), slot, 1)));
        }
        if (!Grid_PutLabelList(labels, slot, l) || !Grid_PutLabelList(rpt, slot, r)) return false;
    }
    return true;
}

template <class W> uint8_t* MarkBits(const W* entries, int count, int n) {
    // Builds the mark table for n rows or columns, n = 10 taking 2 bytes. An axis without marks
    // gets null instead of a table of zeros. A failed allocation also gives null, so the caller
    // tests for a pending error before storing it.
    bool any = false;
    for (int i = 0; i < count; ++i)
        any = any ||
              (Kind(entries[i].flags) == GRID_WORK_ITEM && (entries[i].flags & GRID_WORK_MARK));
    if (!any || n <= 0) return nullptr;
    auto* b = QSho_Alloc<uint8_t>((n + 7) / 8);
    if (!b) return nullptr;
    std::memset(b, 0, size_t((n + 7) / 8));
    for (int i = 0; i < count; ++i)
        if (Kind(entries[i].flags) == GRID_WORK_ITEM && (entries[i].flags & GRID_WORK_MARK)) {
            // Marks go by new number, so NumberAxis must have run on these entries.
            const int k = entries[i].newNum - 1;
            b[k / 8] = uint8_t(b[k / 8] | (1u << (k % 8)));
        }
    return b;
}

// A new cell question from its work column.
void SetupFromEditCol(QST_RCD* q, const GRID_EDIT_COL& c) {
    // ansFlags packs three values: bits 0-1 go to question flag bits 4-5, bits 2-9 are the minimum
    // and bits 10-17 the maximum. 0xC05 sets the lower of the two flags, minimum 1 and maximum 3.
    q->scale = c.scale;
    q->flags = (q->flags & ~(QST_F_ANS_A | QST_F_ANS_B)) | ((c.ansFlags & 3u) << 4);
    q->minAns = uint8_t((c.ansFlags >> 2) & 0xFF);
    q->maxAns = uint8_t((c.ansFlags >> 10) & 0xFF);
    // The texts are copied because several new questions of one column can be set up from the same
    // work column.
    q->clean = QSho_Copy(c.clean);
    q->expChoices = QSho_Copy(c.expChoices);
}

// Finds a question's present number by its record pointer, 0 when it is not in the store. The
// commit keeps pointers while it moves questions, since moves change the numbers.
int StoreNumberOf(QST_STORE* s, const QST_RCD* q) {
    for (int i = 1; i <= s->count; ++i)
        if (s->qsts[i - 1].rcd == q) return i;
    return 0;
}

} // namespace

// Gives 1 when the edit would leave the grid without rows, 2 without columns and 0 when nothing
// lacks; rows are looked at first. An insert is checked on both axes whatever its marks, while an
// edit is checked on the marked ones. Blanks and headings do not count.
int Grid_EditWorkLacks(const QST_EDIT_SET* set) {
    const GRID_EDIT_WORK* w = WorkOf(set);
    if (!w) return 0;
    const bool insert = (set->flags & QST_EDIT_INSERT) != 0;
    auto none = [](const auto* e, int count) {
        for (int i = 0; i < count && i < kGridEditMax; ++i)
            if (Kind(e[i].flags) == GRID_WORK_ITEM) return false;
        return true;
    };
    if ((insert || On(&set->marks, QST_ITEM_GRID_ROWS)) && none(w->rows, w->rowCount)) return 1;
    if ((insert || On(&set->marks, QST_ITEM_GRID_COLS)) && none(w->cols, w->colCount)) return 2;
    return 0;
}

// Writes the work area to grid n, or to a new grid when the set is an insert, and gives the grid
// number or 0 on failure. Steps build on each other: dropped questions leave first, then the axes
// are renumbered, the cell matrix is rebuilt, cell questions take over scale and label, and column
// values and automatic groups follow. The new numbers it leaves in the work entries are what
// Grid_ApplyToTile needs, so it must run before that.
int Grid_CommitEdit(QST_STORE* s, QST_EDIT_SET* set, int n, const DOCUMENT*) {
    const uint16_t src = kSrcCommit;
    if (QErr_Enter(src)) return 0;
    GRID_EDIT_WORK* w = WorkOf(set);
    if (!s || !w) return QErr_Report(src, 0xD005), 0;
    const QST_EDIT_MARKS* m = &set->marks;
    const bool insert = (set->flags & QST_EDIT_INSERT) != 0;
    AXIS rows, cols;
    // A new grid takes both axes from the work area even if the items are not marked.
    rows.on = insert || On(m, QST_ITEM_GRID_ROWS);
    cols.on = insert || On(m, QST_ITEM_GRID_COLS);
    if (w->rowCount > kGridEditMax || w->colCount > kGridEditMax || Grid_EditWorkLacks(set))
        return QErr_Report(src, 0xD011), 0;
    if (insert && n != 0) return QErr_Report(src, 0xD011), 0;
    if (insert) {
        GRID_RCD rec;
        Grid_Init(&rec, nullptr, nullptr);
        n = Grid_Add(s, &rec);
        // The local record is freed just when the store did not take it.
        if (!n) {
            Grid_Free(&rec);
            return QErr_Exit(src), 0;
        }
    }
    GRID_RCD* g = Qst_GridSlot(s, n);
    if (!g || !(g->flags & GRID_F_IN_USE)) return QErr_Report(src, 0xD005), 0;
    g->flags &= uint16_t(~0x20u);
    bool changed = false;

    if (On(m, GRID_ITEM_NAME)) {
        const char* name = w->name && *w->name ? w->name : kGridDefaultName;
        if (!g->name || std::strcmp(g->name, name) != 0) {
            // ShoStrCpy gets the address of a local pointer, which is then written back, as the
            // call may hand back another block.
            char* held = g->name;
            ScUtil()->ShoStrCpy(&held, name);
            g->name = held;
            // An insert needs neither the flag nor a notice here; the end of the function treats
            // it as a change anyway.
            if (!insert) {
                changed = true;
                Notify(KIND_GRID, n);
            }
        }
    }
    if (QErr_Exit(src)) return 0;

    // Rows and columns no work entry refers to leave the grid: their
    // questions go to the end of the store, standalone.
    if (!insert && (rows.on || cols.on)) {
        // An axis that is not edited starts with everything kept, so editing the rows alone cannot
        // drop a column.
        std::vector<bool> keepRow(size_t(g->rows) + 1, !rows.on),
            keepCol(size_t(g->cols) + 1, !cols.on);
        for (int i = 0; rows.on && i < w->rowCount; ++i)
            if (Kind(w->rows[i].flags) == GRID_WORK_ITEM && w->rows[i].oldNum >= 1 &&
                w->rows[i].oldNum <= g->rows)
                keepRow[size_t(w->rows[i].oldNum)] = true;
        for (int i = 0; cols.on && i < w->colCount; ++i)
            if (Kind(w->cols[i].flags) == GRID_WORK_ITEM && w->cols[i].oldNum >= 1 &&
                w->cols[i].oldNum <= g->cols)
                keepCol[size_t(w->cols[i].oldNum)] = true;
        std::vector<QST_RCD*> dropped;
        for (int c = 1; c <= g->cols; ++c)
            for (int r = 1; r <= g->rows; ++r) {
                // A cell stays only if both its row and its column stay. Dropping row 2 of a 3 x 2
                // grid drops cells (2, 1) and (2, 2).
                if (keepRow[size_t(r)] && keepCol[size_t(c)]) continue;
                const int16_t* p = Grid_GetCellPtr(g, r, c);
                QST_RCD* q = p && *p >= 1 && *p <= s->count ? s->qsts[*p - 1].rcd : nullptr;
                if (q) dropped.push_back(q);
            }
        // The group table may be shorter than the column count, so its real length limits the
        // loop. The groups of dropped columns are untied now, while the table is still in the old
        // column order.
        const int held = g->autoGroups ? ScUtil()->ShoSize(g->autoGroups) / 2 : 0;
        for (int c = 1; c <= g->cols && c <= held; ++c) {
            if (keepCol[size_t(c)] || g->autoGroups[c - 1] <= 0) continue;
            const int grp = g->autoGroups[c - 1];
            Qst_ClearQGroupGridTie(grp);
            g->autoGroups[c - 1] = 0;
        }
        // Each question's number is looked up just before its move, because the moves before it
        // may have shifted it. The grid number is cleared first, so the question is moved as a
        // standalone one.
        for (QST_RCD* q : dropped) {
            q->grid = 0;
            Qst_Move(s, 0, StoreNumberOf(s, q));
            if (QErr_Exit(src)) return 0;
        }
        if (!dropped.empty()) changed = true;
        // The slot is fetched again after calls that change the store, here, after Qst_Insert and
        // after Grid_ResyncAutoGroups, in place of relying on the old pointer.
        g = Qst_GridSlot(s, n);
    }

    // Rows and columns renumbered, their labels and marks.
    auto axis = [&](AXIS* ax, bool byCol) -> bool {
        // An axis that is not edited gets the identity map, 1, 2, 3 for three rows, so the cell
        // rebuild can look up old numbers on both axes in the same way when just the other one
        // changed.
        if (!ax->on) {
            const int count = byCol ? g->cols : g->rows;
            for (int i = 1; i <= count; ++i)
                ax->oldNum.push_back(i);
            // The grid keeps its rows (columns): the work entries, and with
            // them the tiles' lists, name the numbers they had.
            auto keep = [](auto* entries, int n) {
                for (int i = 0; i < n; ++i)
                    if (Kind(entries[i].flags) == GRID_WORK_ITEM)
                        entries[i].newNum = entries[i].oldNum;
            };
            if (byCol)
                keep(w->cols, w->colCount);
            else
                keep(w->rows, w->rowCount);
            return true;
        }
        if (byCol)
            NumberAxis(ax, w->cols, w->colCount, g->cols, g->colHeads, g->colRptLabels);
        else
            NumberAxis(ax, w->rows, w->rowCount, g->rows, g->rowLabels, g->rowRptLabels);
        const int k = int(ax->oldNum.size());
        uint8_t* marks =
            byCol ? MarkBits(w->cols, w->colCount, k) : MarkBits(w->rows, w->rowCount, k);
        if (ScErr_Pending()) return false;
        uint8_t* old = byCol ? g->colMarks : g->rowMarks;
        // The old table is compared before it is freed below. A change of structure counts even
        // when the marks look equal.
        if (ax->structure || !Grid_MarkBitsEqual(old, marks, k)) changed = true;
        QSho_Free(old);
        if (byCol)
            g->colMarks = marks;
        else
            g->rowMarks = marks;
        if (ax->labels || ax->rpt) {
            changed = true;
            LANG_LABEL_SET* l = byCol ? g->colHeads : g->rowLabels;
            LANG_LABEL_SET* r = byCol ? g->colRptLabels : g->rowRptLabels;
            const bool ok = byCol ? PutAxisLabels(w->cols, w->colCount, &l, &r)
                                  : PutAxisLabels(w->rows, w->rowCount, &l, &r);
            // The set pointers go back to the grid before ok is tested, because some slots may
            // already have been written when a later one fails.
            if (byCol) {
                g->colHeads = l;
                g->colRptLabels = r;
            } else {
                g->rowLabels = l;
                g->rowRptLabels = r;
            }
            if (!ok) return false;
        }
        if (ax->structure) changed = true;
        return true;
    };
    if (!axis(&rows, false) || !axis(&cols, true)) return QErr_Exit(src), 0;
    const int newRows = int(rows.oldNum.size()), newCols = int(cols.oldNum.size());
    // Work columns of kind 0 in order (their settings give new cells theirs).
    std::vector<const GRID_EDIT_COL*> workCols;
    // Filled in the order NumberAxis used, so workCols[c - 1] is new column c. It stays empty when
    // the columns are not edited, and the size tests below then skip the column settings.
    for (int i = 0; cols.on && i < w->colCount; ++i)
        if (Kind(w->cols[i].flags) == GRID_WORK_ITEM) workCols.push_back(&w->cols[i]);

    // Rebuilds the matrix from the two old-number maps: a cell whose row and column both existed
    // keeps its question, and the others get a new one.
    if (rows.structure || cols.structure || insert) {
        int last = 0;
        for (int c = 0; c < newCols; ++c)
            for (int r = 0; r < newRows; ++r)
                if (rows.oldNum[size_t(r)] && cols.oldNum[size_t(c)]) {
                    const int16_t* p =
                        Grid_GetCellPtr(g, rows.oldNum[size_t(r)], cols.oldNum[size_t(c)]);
                    if (p) last = std::max<int>(last, *p);
                }
        // New questions go right after the highest numbered kept one: if the kept cells are 5 to
        // 8, the first new question is asked for at 9 and the next after it. Numbers already
        // copied to cells lie below that point. With nothing kept, an insert uses the set's
        // position.
        int pos = last ? last + 1 : (insert && set->insertPos > 0 ? set->insertPos : 0);
        std::vector<int16_t> cells(size_t(newRows) * size_t(newCols), 0);
        for (int c = 0; c < newCols; ++c)
            for (int r = 0; r < newRows; ++r) {
                const int oldR = rows.oldNum[size_t(r)], oldC = cols.oldNum[size_t(c)];
                const int16_t* p = oldR && oldC ? Grid_GetCellPtr(g, oldR, oldC) : nullptr;
                if (p) {
                    // The matrix is held column by column: with 3 rows, the second row of the
                    // second column is index 1 + 3 * 1 = 4.
                    cells[size_t(r + newRows * c)] = *p;
                    continue;
                }
                QST_RCD q;
                Qst_Init(&q);
                if (size_t(c) < workCols.size()) SetupFromEditCol(&q, *workCols[size_t(c)]);
                const int at = Qst_Insert(s, &q, pos, 0);
                if (!at) {
                    // The store did not take the question, so the texts copied into it are
                    // released here.
                    Qst_FreeMembers(&q);
                    return QErr_Exit(src), 0;
                }
                cells[size_t(r + newRows * c)] = int16_t(at);
                pos = at + 1;
                g = Qst_GridSlot(s, n);
            }
        // The new block is obtained before the old matrix is freed, so a failed allocation leaves
        // the grid with a matrix that fits its counts.
        int16_t* matrix = cells.empty() ? nullptr : QSho_Alloc<int16_t>(int32_t(cells.size() * 2));
        if (!cells.empty() && !matrix) return QErr_Exit(src), 0;
        if (matrix) std::memcpy(matrix, cells.data(), cells.size() * 2);
        // Automatic groups of kept columns move with their columns.
        int16_t* groups = nullptr;
        const int held = g->autoGroups ? ScUtil()->ShoSize(g->autoGroups) / 2 : 0;
        // Groups 7, 0, 9 with column 2 dropped become 7, 9. New columns and columns beyond the old
        // table get 0.
        if (held > 0 && newCols > 0) {
            groups = QSho_Alloc<int16_t>(2 * newCols);
            for (int c = 0; groups && c < newCols; ++c) {
                const int oldC = cols.oldNum[size_t(c)];
                groups[c] = int16_t(oldC >= 1 && oldC <= held ? g->autoGroups[oldC - 1] : 0);
            }
        }
        g->autoGroups = QSho_Free(g->autoGroups);
        g->autoGroups = groups;
        g->matrix = QSho_Free(g->matrix);
        g->matrix = matrix;
        // The counts change together with the matrix, since the loops above still read old cells
        // through them.
        g->rows = int16_t(newRows);
        g->cols = int16_t(newCols);
        changed = true;
    }
    if (QErr_Exit(src)) return 0;

    const uint16_t option = (w->flags & 1) ? 0x10 : 0;
    if ((g->flags & 0x10) != option) changed = true;
    g->flags = uint16_t((g->flags & ~0x10u) | option);

    // The cell questions: their grid, scale and report label.
    for (int c = 1; c <= g->cols; ++c)
        for (int r = 1; r <= g->rows; ++r) {
            // Runs over kept and new cells alike, so a scale changed in the work column reaches
            // the questions the column already had.
            const int16_t* p = Grid_GetCellPtr(g, r, c);
            const int qn = p ? *p : 0;
            QST_RCD* q = qn >= 1 && qn <= s->count ? s->qsts[qn - 1].rcd : nullptr;
            if (!q) continue;
            q->grid = int16_t(n);
            bool qChanged = false;
            if (size_t(c - 1) < workCols.size() && q->scale != workCols[size_t(c - 1)]->scale) {
                q->scale = workCols[size_t(c - 1)]->scale;
                qChanged = true;
            }
            // Without the label flag, the report label is derived from the cell's row and column,
            // so it is rebuilt to follow renumbering and new labels. A question with the flag
            // keeps its own label.
            if (!(q->flags & QST_F_LABEL_FLAG)) {
                char name[kCellNameMax + 1] = {};
                Grid_GetCellName(g, r, c, 0, name, sizeof name);
                const char* now = Qst_GetRptLabel(q, 0, 1);
                if (!now || std::strcmp(now, name) != 0) {
                    Qst_SetRptLabel(q, name, 0);
                    qChanged = true;
                }
            }
            if (QErr_Exit(src)) return 0;
            // Questions that really changed are reported one by one, and forms using them are
            // marked; an untouched cell causes no notice.
            if (qChanged) {
                changed = true;
                Notify(KIND_QST, qn);
                FormSel_MarkItemUsers(FormSel_ProjectList(), KIND_QST, qn);
            }
        }

    // Column values of number columns.
    if (cols.on) {
        // One float per column, filled with the no-value pattern. A value counts when the column's
        // scale is a number scale, its flag bit is set and the value is a real one, so switching a
        // column to another kind of scale drops its value.
        std::vector<float> values(size_t(g->cols), Grid_NoValue());
        bool any = false;
        for (size_t c = 0; c < workCols.size() && c < values.size(); ++c) {
            const GRID_EDIT_COL* wc = workCols[c];
            if (Scale_Kind(ScaleNum(s, wc->scale)) == SC_NUMBERS && (wc->forcedSumFlags & 1) &&
                !IsNoValue(wc->forcedSum)) {
                values[c] = wc->forcedSum;
                any = true;
            }
        }
        float* old = g->colValues;
        const int had = old ? ScUtil()->ShoSize(old) / 4 : 0;
        // Equal means no table before and none needed, or a table of the right length with the
        // same bytes. When no column has a value, the table is removed.
        bool same = !any && !old;
        if (any && old && had == g->cols)
            same = std::memcmp(old, values.data(), values.size() * 4) == 0;
        if (!same) {
            changed = true;
            g->colValues = QSho_Free(g->colValues);
            if (any) {
                float* v = QSho_Alloc<float>(int32_t(values.size() * 4));
                if (v) std::memcpy(v, values.data(), values.size() * 4);
                g->colValues = v;
            }
        }
    }
    if (QErr_Exit(src)) return 0;
    // Runs after the matrix, scales and group table are final.
    Grid_ResyncAutoGroups(s, n, 0);
    g = Qst_GridSlot(s, n);
    if (QErr_Exit(src)) return 0;
    if (!insert) {
        // An edit that changed nothing ends here, without a notice and without marking the project
        // changed.
        if (!changed) return n;
        Notify(KIND_GRID, n);
    }
    if (Proj_Get()) Proj_SetChanged(PROJ_CHG_STRUCT);
    // Report labels are what this document is refreshed for, so an edit of the row or column
    // labels alone does not trigger it.
    if (insert || rows.rpt || cols.rpt) {
        DOC_LIST* docs =
            Proj_Get() ? static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]) : nullptr;
        const int ex = docs ? Proj_FindExSumm(docs) : 0;
        if (DOCUMENT* d = ex ? Proj_GetDoc(docs, ex) : nullptr) Doc_SetExSummRefresh(d, 1);
    }
    return QErr_Exit(src) ? 0 : n;
}

// ---- Applying to a tile ----

namespace {

// The tile list entry of a work entry: its new number, 0 for a blank one,
// or the next heading (whose text in the slot is added to the headings).
template <class W> int TileEntryOf(const W& w, int slot, std::vector<std::string>* headings) {
    // Relies on newNum, so the commit must have run. Headings are numbered afresh in the order
    // met, the first -1 and the second -2, which keeps the entries in step with the text list
    // built alongside.
    switch (Kind(w.flags)) {
    case GRID_WORK_ITEM:
        return w.newNum;
    case GRID_WORK_HEADING:
        headings->push_back(Text(Lang_GetText(LabelOf(w), slot, 1)));
        return -int(headings->size());
    default:
        return 0;
    }
}
// The new number of every old grid row (column); 0 for one that went.
template <class W> std::vector<int> NewNumbers(const W* entries, int count) {
    // Indexed by old number; 0 also covers numbers no work entry names. Moving row 3 ahead of row
    // 1 gives map[3] = 1 and map[1] = 2.
    std::vector<int> map(kQstMax + 1, 0);
    for (int i = 0; i < count; ++i) {
        const W& e = entries[i];
        if (Kind(e.flags) == GRID_WORK_ITEM && e.oldNum >= 1 && e.oldNum <= kQstMax)
            map[size_t(e.oldNum)] = e.newNum;
    }
    return map;
}

// The row part: the tile's row list from the work rows (its list edited) or
// renumbered to the grid's new rows.
bool ApplyRows(uint16_t src, const GRID_EDIT_WORK* w, const QST_EDIT_MARKS* m, TILE_GRID* g,
               int slot, int gridRows) {
    // With the layout item the tile takes over the work rows in their order. With just the grid
    // item it keeps its own list, renumbered: 0, 1, 2, 3 with row 2 dropped becomes 0, 1, 2. With
    // neither, the tile's rows are left alone.
    std::vector<ROW_ENTRY> out;
    if (On(m, QST_ITEM_ROW_LAYOUT)) {
        std::vector<std::string> headings;
        for (int i = 0; i < w->rowCount; ++i) {
            const GRID_EDIT_ROW& r = w->rows[i];
            if (r.flags & GRID_WORK_HIDDEN) continue;
            ROW_ENTRY e;
            e.bitA = (r.flags & GRID_WORK_TILE_BIT_A) != 0;
            e.bitB = (r.flags & GRID_WORK_TILE_BIT_B) != 0;
            e.width = r.number;
            e.entry = TileEntryOf(r, slot, &headings);
            out.push_back(e);
        }
        // The tile record is packed: its pointer goes through a holder of our own.
        void* held = g->p96;
        // Equal headings are not written again. The pointer is stored back even when writing
        // failed, since held may have been changed by then.
        const bool put = Strings(held) == headings || PutStrings(src, &held, headings);
        g->p96 = held;
        if (!put) return false;
    } else if (On(m, QST_ITEM_GRID_ROWS)) {
        const std::vector<int> map = NewNumbers(w->rows, w->rowCount);
        for (const ROW_ENTRY& e : Rows(g)) {
            // Blanks and headings do not refer to grid rows, so they survive renumbering
            // unchanged.
            if (e.entry <= 0) {
                out.push_back(e);
            } else if (e.entry <= kQstMax && map[size_t(e.entry)]) {
                ROW_ENTRY k = e;
                k.entry = map[size_t(e.entry)];
                out.push_back(k);
            }
        }
        // Rows new to the grid are added at the end of the tile's list, with the default bits and
        // width.
        for (int i = 0; i < w->rowCount; ++i)
            if (Kind(w->rows[i].flags) == GRID_WORK_ITEM && w->rows[i].oldNum == 0) {
                ROW_ENTRY e;
                e.entry = w->rows[i].newNum;
                out.push_back(e);
            }
    } else {
        return true;
    }
    std::vector<bool> seen(size_t(std::max(gridRows, 0)) + 1, false);
    for (const ROW_ENTRY& e : out) {
        // A list may name a grid row once at most and none beyond the grid. This is checked before
        // PutRows replaces the tile's list; headings and blanks are exempt.
        if (e.entry > gridRows || (e.entry > 0 && seen[size_t(e.entry)])) {
            QErr_Report(src, 0xD011);
            return false;
        }
        if (e.entry > 0) seen[size_t(e.entry)] = true;
    }
    return PutRows(src, g, out);
}

COL_ENTRY FromWork(const GRID_EDIT_COL& c) {
    // Makes a column entry with its own box layout copy, so FreeCol can release it without
    // touching the work column. The caller sets the entry number.
    COL_ENTRY e;
    e.ans = c.ans;
    Tile_ClearAnsAreaPtr(&e.ans);
    if (c.tail) e.tail = *c.tail;
    CopyBox(c.box, &e.box);
    e.width = c.number;
    e.bitA = (c.flags & GRID_WORK_TILE_BIT_A) != 0;
    e.bitB = (c.flags & GRID_WORK_TILE_BIT_B) != 0;
    return e;
}

bool ApplyCols(uint16_t src, const GRID_EDIT_WORK* w, const QST_EDIT_MARKS* m, TILE_REF* t,
               int slot, int gridCols, const DOCUMENT* doc) {
    TILE_GRID* g = t->grid;
    // Same three cases as ApplyRows, but the entries own memory: until PutCols gets them, leaving
    // this function means calling FreeCol on what out holds.
    std::vector<COL_ENTRY> out;
    std::vector<size_t> fresh; // new columns to be fitted
    if (On(m, QST_ITEM_COL_LAYOUT)) {
        std::vector<std::string> headings;
        for (int i = 0; i < w->colCount; ++i) {
            const GRID_EDIT_COL& c = w->cols[i];
            if (c.flags & GRID_WORK_HIDDEN) continue;
            COL_ENTRY e = FromWork(c);
            e.entry = TileEntryOf(c, slot, &headings);
            out.push_back(e);
        }
        void* held = g->p108;
        const bool put = Strings(held) == headings || PutStrings(src, &held, headings);
        g->p108 = held;
        if (!put) {
            for (COL_ENTRY& e : out)
                FreeCol(e);
            return false;
        }
        // The new list is built from copies of the work columns, so the tile's old columns are
        // taken out and freed.
        for (COL_ENTRY& e : TakeCols(g))
            FreeCol(e);
    } else if (On(m, QST_ITEM_GRID_COLS)) {
        const std::vector<int> map = NewNumbers(w->cols, w->colCount);
        for (COL_ENTRY& e : TakeCols(g)) {
            if (e.entry <= 0) {
                out.push_back(e);
            } else if (e.entry <= kQstMax && map[size_t(e.entry)]) {
                e.entry = map[size_t(e.entry)];
                out.push_back(e);
            } else {
                // TakeCols hands the entries over, so a column whose grid column went must be
                // freed here or its memory leaks.
                FreeCol(e);
            }
        }
        for (int i = 0; i < w->colCount; ++i) {
            const GRID_EDIT_COL& c = w->cols[i];
            if (Kind(c.flags) != GRID_WORK_ITEM || c.oldNum != 0) continue;
            COL_ENTRY e = FreshCol(c.newNum);
            // Remembers the position in out, which is the tile's column position after PutCols.
            // Fitting has to wait until the columns are in the tile.
            fresh.push_back(out.size());
            out.push_back(e);
        }
    } else {
        return true;
    }
    // The same check as for rows, but the loop runs to its end and the entries are freed before
    // the error is reported.
    std::vector<bool> seen(size_t(std::max(gridCols, 0)) + 1, false);
    bool bad = false;
    for (const COL_ENTRY& e : out) {
        if (e.entry > gridCols || (e.entry > 0 && seen[size_t(e.entry)])) bad = true;
        if (e.entry > 0 && e.entry <= gridCols) seen[size_t(e.entry)] = true;
    }
    if (bad) {
        for (COL_ENTRY& e : out)
            FreeCol(e);
        QErr_Report(src, 0xD011);
        return false;
    }
    if (!PutCols(src, g, out)) return false;
    // New columns get a fresh area fitted to their scale.
    QST_STORE* s = t->store ? t->store : Qst_ProjectStore();
    for (size_t i : fresh) {
        const int scale = t->gridRcd ? Grid_GetColScaleNum(t->gridRcd, out[i].entry) : 0;
        ANS_AREA& a = g->colAnsAreas[i];
        a.flags =
            uint16_t(a.flags | (NeedsBoxes(Scale_Kind(ScaleNum(s, scale))) ? ANS_F_BOX_LAYOUT
                                                                           : ANS_F_ENTRY_WIDTH));
        // A copy of the reference is pointed at the new column, so the caller's own walk position
        // stays as it was. In a transposed tile the grid's columns run along the walk's row.
        TILE_REF at = *t;
        if (gridtile::Transposed(g))
            at.walk.row = int16_t(i);
        else
            at.walk.col = int16_t(i);
        QTile_PointAtColumn(&at, int(i));
        if (doc && s) Grid_ColFitToScale(&at, nullptr, s->scales, doc, 1);
        if (QErr_Exit(src)) return false;
    }
    return true;
}

// The answer-entry settings of the work columns on the tile's columns.
void ApplyEntrySettings(uint16_t src, const GRID_EDIT_WORK* w, QST_EDIT_MARKS* m, TILE_GRID* g) {
    // Matches tile columns to work columns by new number, not position, because the tile may show
    // them in another order or leave some out. It therefore has to follow ApplyCols, which puts
    // the new numbers into the list.
    const gridtile::LIST16 l = gridtile::ListOf(g->colList, g->colCount);
    for (int i = 0; i < l.count && !ScErr_Pending(); ++i) {
        const int e = l.entries[i];
        if (e <= 0) continue;
        const GRID_EDIT_COL* c = nullptr;
        for (int k = 0; k < w->colCount && !c; ++k)
            if (Kind(w->cols[k].flags) == GRID_WORK_ITEM && w->cols[k].newNum == e) c = &w->cols[k];
        if (!c || !g->colAnsAreas ||
            ScUtil()->ShoSize(g->colAnsAreas) < int32_t((i + 1) * sizeof(ANS_AREA)))
            continue;
        ANS_AREA* a = &g->colAnsAreas[i];
        QST_TAIL* tailSlot =
            g->colTails && ScUtil()->ShoSize(g->colTails) >= int32_t((i + 1) * sizeof(QST_TAIL))
                ? &g->colTails[i]
                : nullptr;
        BOX_LAYOUT* boxSlot =
            g->colBoxes && ScUtil()->ShoSize(g->colBoxes) >= int32_t((i + 1) * sizeof(BOX_LAYOUT))
                ? &g->colBoxes[i]
                : nullptr;
        // A tail is offered just when the area uses an entry width, and a box just when it uses a
        // box layout.
        TILE_ANS_PARTS from{
            const_cast<ANS_AREA*>(&c->ans), (c->ans.flags & ANS_F_ENTRY_WIDTH) ? c->tail : nullptr,
            (c->ans.flags & ANS_F_BOX_LAYOUT) ? const_cast<BOX_LAYOUT*>(&c->box) : nullptr, nullptr,
            nullptr};
        // The target also passes its bare tail and box slots, even when its present flags do not
        // use them, which the source side leaves null.
        TILE_ANS_PARTS to{a, (a->flags & ANS_F_ENTRY_WIDTH) ? tailSlot : nullptr,
                          (a->flags & ANS_F_BOX_LAYOUT) ? boxSlot : nullptr, tailSlot, boxSlot};
        Tile_ApplyAnsAreas(m, from, &to, 1);
    }
    QErr_Exit(src);
}

template <class T> void Copy(bool on, T& to, const T& from) {
    if (on) to = from;
}

// The tile settings whose mask items are set.
void ApplySettings(const QST_EDIT_MARKS* m, const TILE_GRID* a, TILE_GRID* t) {
    // Replaces the masked bits and keeps the rest. Mask 0x1F8 covers bits 3 to 8, among them the
    // level field that Grid_LoadEditWork reads.
    auto bits = [](uint16_t& to, uint16_t from, uint16_t mask) {
        to = uint16_t((to & ~mask) | (from & mask));
    };
    if (On(m, GRID_ITEM_NUM_LEVELS)) bits(t->gridWord, a->gridWord, 0x1F8);
    if (On(m, GRID_ITEM_ROW_STYLES)) {
        t->labelStyle = a->labelStyle;
        t->headStyle = a->headStyle;
    }
    if (On(m, GRID_ITEM_INDENTS)) {
        t->qRowIndent = a->qRowIndent;
        t->headRowIndent = a->headRowIndent;
    }
    // The divider is a three-bit field; source values above 4 are not copied, and the tile keeps
    // its own.
    if (On(m, GRID_ITEM_DIVIDER) && ((a->gridWord >> 10) & 7) <= 4)
        bits(t->gridWord, a->gridWord, 7u << 10);
    if (On(m, GRID_ITEM_COL_STYLES)) {
        t->scaleStyle = a->scaleStyle;
        t->colHeadStyle = a->colHeadStyle;
    }
    if (On(m, GRID_ITEM_JUSTIFY)) bits(t->gridFlags, a->gridFlags, 0xF << 7);
    if (On(m, GRID_ITEM_TRANSPOSE)) bits(t->gridWord, a->gridWord, 4);
    if (On(m, GRID_ITEM_BORDERS)) {
        t->size278 = a->size278;
        t->size348 = a->size348;
        t->size282 = a->size282;
        bits(t->boxStyle, a->boxStyle, 0x1F);
        t->lineColour = a->lineColour;
        // Without the 0x10 bit in the source, the target's tint colours stay as they are.
        if (a->boxStyle & 0x10) {
            t->tintColours[0] = a->tintColours[0];
            t->tintColours[1] = a->tintColours[1];
        }
    }
    Copy(On(m, GRID_ITEM_TEXT_STYLE), t->value314, a->value314);
    Copy(On(m, GRID_ITEM_HEADING_HEIGHT), t->size134, a->size134);
    // Just bit 0 of these options is copied; the target keeps its other bits.
    if (On(m, GRID_ITEM_OPTIONS))
        Grid_SetOptionC(t, uint16_t((Grid_OptionC(t) & ~1u) | (Grid_OptionC(a) & 1u)));
}

void ApplyToTile(TILE_REF* a, QST_EDIT_MARKS* m, const GRID_EDIT_WORK* w, TILE_REF* t,
                 const DOCUMENT* doc) {
    // Rows and columns come first, then the entry settings that are matched by new column number,
    // then the tile settings, and last the column fitting, which must see the result of them all.
    // Without a grid work area the lists are left alone.
    const uint16_t src = kSrcApply;
    if (!t || !t->grid || !a || !a->grid || !m) return QErr_Report(src, 0xD005);
    TILE_GRID* g = t->grid;
    const int slot = doc ? doc->language : 0;
    const GRID_RCD* grid = t->gridRcd ? t->gridRcd : Grid_TileGetGrid(t);
    if (w && grid) {
        if (!ApplyRows(src, w, m, g, slot, grid->rows)) return;
        if (!ApplyCols(src, w, m, t, slot, grid->cols, doc)) return;
        ApplyEntrySettings(src, w, m, g);
        if (QErr_Exit(src)) return;
    }
    // The extra cell is the number after the last cell, or the last cell itself when bit 0 of
    // optionB is set: a 4 x 3 grid gives 13 or 12.
    if (grid) Grid_SetExtraCell(g, grid->rows * grid->cols + ((g->optionB & 1) ? 0 : 1));
    ApplySettings(m, a->grid, g);
    // The columns fit the scales the cells have now.
    if (doc) Grid_TileFitColumns(t, doc, 0);
    Tile_SetUpdFlags(t, 4, 1);
    QErr_Exit(src);
}

} // namespace

// May be called for several tiles with the same set, as the work area is just read here.
// Grid_CommitEdit has to come first, because the lists are written with the new numbers it
// assigned.
void Grid_ApplyToTile(TILE_REF* edited, QST_EDIT_SET* set, TILE_REF* t, const DOCUMENT* doc) {
    const uint16_t src = kSrcApply;
    if (QErr_Enter(src)) return;
    if (!set) return QErr_Report(src, 0xD001);
    ApplyToTile(edited, &set->marks, WorkOf(set), t, doc);
}

// Commits the edit and then builds a tile for the resulting grid in out. If a step after
// Tile_NewRef fails, the tile's sub-records are freed, but the grid already committed stays.
void Grid_CommitTileEdit(TILE_REF* setTile, QST_EDIT_SET* set, TILE_REF* out, const DOCUMENT* doc) {
    const uint16_t src = kSrcCommitTile;
    if (QErr_Enter(src)) return;
    if (!set || !doc || !out) return QErr_Report(src, 0xD001);
    if (!setTile || !(setTile->kindWord & TILE_REF_VALID) || !setTile->grid)
        return QErr_Report(src, 0xD003);
    QST_STORE* s = setTile->store ? setTile->store : Qst_ProjectStore();
    const int first = (set->flags & QST_EDIT_INSERT) ? 0 : set->firstGrid;
    const int g = Grid_CommitEdit(s, set, first, doc);
    if (QErr_Exit(src) || !g) return;
    Tile_NewRef(out, TILE_KIND_GRID, 1, const_cast<DOCUMENT*>(doc), s);
    if (QErr_Exit(src)) return;
    // The new tile starts from the edited tile's settings.
    TILE_GRID* t = out->grid;
    const TILE_GRID* a = setTile->grid;
    // These fields have no mask item in ApplySettings, so they are copied directly. optionB must
    // be in place before Grid_ApplyToTile, which uses its bit 0 for the extra cell.
    t->head.width = a->head.width;
    t->head.downFromTop = a->head.downFromTop;
    t->head.flags2 = a->head.flags2;
    t->optionA = a->optionA;
    t->optionB = a->optionB;
    Grid_TileSetGrid(out, g);
    if (!QErr_Exit(src)) Grid_ApplyToTile(setTile, set, out, doc);
    if (QErr_Exit(src)) Tile_FreeSubRcds(out);
}

// ---- Comparing two tiles ----

namespace {

// Both the stated counts and the number of entries really held must agree. Two empty lists are
// equal without touching their entries.
bool SameList(const int16_t* a, int na, const int16_t* b, int nb) {
    const gridtile::LIST16 x = gridtile::ListOf(a, na), y = gridtile::ListOf(b, nb);
    if (na != nb || x.count != y.count) return false;
    return x.count == 0 || std::memcmp(x.entries, y.entries, size_t(x.count) * 2) == 0;
}

// Goes through BitOf, so a missing table equals one with its first n bits clear.
bool SameBits(const void* a, const void* b, int n) {
    for (int i = 0; i < n; ++i)
        if (BitOf(static_cast<const uint8_t*>(a), i) != BitOf(static_cast<const uint8_t*>(b), i))
            return false;
    return true;
}

bool SameWidths(const TILE_GRID* a, const TILE_GRID* b) {
    // A width the table does not hold counts as TILE_AUTO, so a tile without a width table equals
    // one that lists automatic widths throughout.
    const int n = gridtile::TileColCount(a);
    if (n != gridtile::TileColCount(b)) return false;
    for (int i = 0; i < n; ++i) {
        const int x =
            gridtile::Holds16(a->p188[4], i) ? gridtile::Value16(a->p188[4], i) : TILE_AUTO;
        const int y =
            gridtile::Holds16(b->p188[4], i) ? gridtile::Value16(b->p188[4], i) : TILE_AUTO;
        if (x != y) return false;
    }
    return true;
}

// The 27 option bits from byte 312.
uint32_t OptionBits(const TILE_GRID* g) {
    // The option word fills the low 16 bits and the low 11 bits of value314 the rest; the mask
    // drops what lies above bit 26.
    return (uint32_t(Grid_OptionC(g)) | (uint32_t(uint16_t(g->value314)) << 16)) & 0x7FFFFFFu;
}

bool IsWebDoc(const DOCUMENT* d) {
    return Qst_DocMedium(d) == DOC_MEDIUM_WEB;
}

} // namespace

// Clears the layout items that differ between the tiles; an item that is already off stays off.
void Grid_CmpTileListsMask(TILE_REF* a, QST_EDIT_MARKS* m, TILE_REF* b) {
    const uint16_t src = kSrcCmpLists;
    if (QErr_Enter(src)) return;
    if (!a || !b || !a->grid || !b->grid || !m) return QErr_Report(src, 0xD005);
    const TILE_GRID* x = a->grid;
    const TILE_GRID* y = b->grid;
    if (On(m, QST_ITEM_ROW_LAYOUT) &&
        (!SameList(x->rowList, x->rowCount, y->rowList, y->rowCount) ||
         Strings(x->p96) != Strings(y->p96))) {
        Off(m, QST_ITEM_ROW_LAYOUT);
        // The row bits are held by list position, so once the lists differ, comparing them would
        // pair unlike rows. The same goes for the column bits and widths below.
        Off(m, GRID_ITEM_ROW_BITS);
    }
    if (On(m, QST_ITEM_COL_LAYOUT) &&
        (!SameList(x->colList, x->colCount, y->colList, y->colCount) ||
         Strings(x->p108) != Strings(y->p108))) {
        Off(m, QST_ITEM_COL_LAYOUT);
        Off(m, GRID_ITEM_COL_BITS);
        Off(m, GRID_ITEM_COL_WIDTHS);
    }
}

void Grid_CmpTileLists(TILE_REF* a, QST_EDIT_SET* set, TILE_REF* b) {
    if (QErr_Enter(kSrcCmpLists)) return;
    if (!set) return QErr_Report(kSrcCmpLists, 0xD005);
    Grid_CmpTileListsMask(a, &set->marks, b);
}

// Leaves an item set just when both tiles agree on it. The call compares the lists first, because
// the column-by-column part at the end depends on whether the column layout item survived.
void Grid_CmpTileSettingsMask(TILE_REF* a, QST_EDIT_MARKS* m, TILE_REF* b, const DOCUMENT* docA,
                              const DOCUMENT* docB) {
    const uint16_t src = kSrcCmpSettings;
    if (QErr_Enter(src)) return;
    if (!a || !b || !a->grid || !b->grid || !m) return QErr_Report(src, 0xD005);
    const TILE_GRID* x = a->grid;
    const TILE_GRID* y = b->grid;
    // The first tile must not be transposed and must have bit 0 set in both option words;
    // otherwise nothing is compared.
    if (gridtile::Transposed(x) || !(x->optionA & 1) || !(x->optionB & 1))
        return QErr_Report(src, 0xD011);
    auto differ = [&](int item, bool d) {
        if (d) Off(m, item);
    };
    Grid_CmpTileListsMask(a, m, b);
    differ(GRID_ITEM_NUM_LEVELS, (x->gridWord & 0x1F8) != (y->gridWord & 0x1F8));
    differ(GRID_ITEM_ROW_STYLES, x->labelStyle != y->labelStyle || x->headStyle != y->headStyle);
    differ(GRID_ITEM_INDENTS,
           x->qRowIndent != y->qRowIndent || x->headRowIndent != y->headRowIndent);
    differ(GRID_ITEM_COL_STYLES,
           x->scaleStyle != y->scaleStyle || x->colHeadStyle != y->colHeadStyle);
    differ(GRID_ITEM_TEXT_STYLE, x->value314 != y->value314);
    differ(GRID_ITEM_JUSTIFY, (x->gridFlags & (0xF << 7)) != (y->gridFlags & (0xF << 7)));
    differ(GRID_ITEM_TRANSPOSE, (x->gridWord & 4) != (y->gridWord & 4));
    // Tint colours matter just when the first tile uses them. If the second one does not, the box
    // style bits differ already.
    const bool tints = (x->boxStyle & 0x10) != 0;
    differ(GRID_ITEM_BORDERS,
           x->size278 != y->size278 || x->size348 != y->size348 || x->size282 != y->size282 ||
               (x->boxStyle & 0x1F) != (y->boxStyle & 0x1F) || x->lineColour != y->lineColour ||
               (tints && (x->tintColours[0] != y->tintColours[0] ||
                          x->tintColours[1] != y->tintColours[1])) ||
               (IsWebDoc(docB) && gridtile::GridStyle(x) == GRID_STYLE_FULL));
    differ(GRID_ITEM_OPTIONS, OptionBits(x) != OptionBits(y));
    differ(GRID_ITEM_ROW_BITS, x->rowCount != y->rowCount ||
                                   !SameBits(x->p136[3], y->p136[3], x->rowCount) ||
                                   !SameBits(x->p136[4], y->p136[4], x->rowCount));
    differ(GRID_ITEM_COL_BITS, x->colCount != y->colCount ||
                                   !SameBits(x->p188[0], y->p188[0], x->colCount) ||
                                   !SameBits(x->p188[1], y->p188[1], x->colCount));
    differ(GRID_ITEM_COL_WIDTHS, !SameWidths(x, y));
    // With a web document on the first side, the heading height is switched off even when both
    // tiles have the same one.
    differ(GRID_ITEM_HEADING_HEIGHT, x->size134 != y->size134 || IsWebDoc(docA));
    differ(GRID_ITEM_DIVIDER, (x->gridWord & (7u << 10)) != (y->gridWord & (7u << 10)));
    // The surviving item means both column lists are equal, so position i is the same grid column
    // number in both tiles.
    if (On(m, QST_ITEM_COL_LAYOUT)) {
        // The answer-entry settings column by column.
        QST_STORE* s = a->store ? a->store : Qst_ProjectStore();
        const gridtile::LIST16 l = gridtile::ListOf(x->colList, x->colCount);
        for (int i = 0; i < l.count && !ScErr_Pending(); ++i) {
            if (l.entries[i] <= 0) continue;
            ANS_AREA *aa = nullptr, *ab = nullptr;
            QST_TAIL *ta = nullptr, *tb = nullptr;
            BOX_LAYOUT *ba = nullptr, *bb = nullptr;
            Qst_TileGetEntryRcds(a, i, &aa, &ta, &ba, nullptr, nullptr);
            Qst_TileGetEntryRcds(b, i, &ab, &tb, &bb, nullptr, nullptr);
            if (QErr_Exit(src)) return;
            const SCALE_RCD* sa =
                a->gridRcd ? ScaleNum(s, Grid_GetColScaleNum(a->gridRcd, l.entries[i])) : nullptr;
            const SCALE_RCD* sb =
                b->gridRcd ? ScaleNum(s, Grid_GetColScaleNum(b->gridRcd, l.entries[i])) : nullptr;
            // Without a scale on both sides there is nothing to judge the entry settings by, so
            // the column is passed over.
            if (!sa || !sb) continue;
            Tile_CompareAnsAreas(m, TILE_ANS_PARTS{aa, ta, ba, nullptr, nullptr}, sa,
                                 TILE_ANS_PARTS{ab, tb, bb, nullptr, nullptr}, sb,
                                 docA ? docA->owner : 0, docB ? docB->owner : 0, 1);
        }
    } else {
        // With different column lists the columns cannot be paired, so these items are turned off
        // without a comparison.
        for (int item = 32; item <= 40; ++item)
            Off(m, item);
    }
    QErr_Exit(src);
}

void Grid_CmpTileSettings(TILE_REF* a, QST_EDIT_SET* set, TILE_REF* b, const DOCUMENT* docA,
                          const DOCUMENT* docB) {
    if (QErr_Enter(kSrcCmpSettings)) return;
    if (!set) return QErr_Report(kSrcCmpSettings, 0xD005);
    Grid_CmpTileSettingsMask(a, &set->marks, b, docA, docB);
}

void Grid_FreeEditSet(QST_EDIT_SET** holder) {
    const uint16_t src = kSrcFreeSet;
    if (QErr_Enter(src)) return;
    if (!holder) return QErr_Report(src, MVERR_NULL_HOLDER);
    QST_STORE* s = Qst_ProjectStore();
    // The store is passed along just when this set is its current edit, so ending a set that is
    // not the store's edit does not involve the store.
    Qst_EditEnd(s && s->edit == *holder ? s : nullptr, holder);
}
