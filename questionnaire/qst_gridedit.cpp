// Grid structure edits: rows added from questions, another grid's rows
// appended, splits at a row or a column, rows turned into questions.
//
// Each builds the new matrix from the old one, so that every kept cell stays
// in its row and column under the new row or column count, then rebuilds the
// row (or column) labels and report labels slot by slot from where each new
// row (column) comes from.
#include "questionnaire/qst_gridedit.h"

#include <cstring>
#include <string>
#include <vector>

#include "pmlformat/pml_uid.h"
#include "project/projchange.h"
#include "project/project.h"
#include "questionnaire/grid_autogrp.h"
#include "questionnaire/qst_err.h"
#include "questionnaire/qst_store.h"
#include "report/qgroup.h"

namespace {

constexpr uint16_t kSrcAddQsts = 0x039B;
constexpr uint16_t kSrcAppend = 0x039C;
constexpr uint16_t kSrcRemoveRows = 0x039D;
constexpr uint16_t kSrcSplitRow = 0x039E;
constexpr uint16_t kSrcSplitCol = 0x039F;

// Labels up to this length make the report labels a copy of the labels.
constexpr size_t kRptCopyMax = 98;
// A new row's own report label: its question text cut to this length.
constexpr size_t kRptNewMax = 99;

MORVELL_UTIL* U() {
    return ScUtil();
}

int NextSlot(int* cursor) {
    return Grid_NextLangSlot(cursor);
}
int SlotCount() {
    const LANG_TABLE* t = Lang_ProjectTable();
    return t && t->slots >= 1 && t->slots <= kLangMax ? t->slots : 1;
}

void Notify(uint32_t kind, int n) {
    if (Proj_Get()) Proj_NotifyItemChanged(kind, n);
}

// Cell (r, c), 0-based, of a matrix of rows rows; 0 past the block.
int16_t Cell(const GRID_RCD* g, int r, int c) {
    int i = r + g->rows * c;
    if (!g->matrix || r < 0 || r >= g->rows || c < 0 || c >= g->cols) return 0;
    if (i >= U()->ShoSize(g->matrix) / 2) return 0;
    return g->matrix[i];
}

int16_t* NewMatrix(int cells) {
    if (cells <= 0) return nullptr;
    int16_t* m = QSho_Alloc<int16_t>(2 * cells);
    if (m) std::memset(m, 0, size_t(2 * cells));
    return m;
}

std::string Text(const char* s) {
    return s ? std::string(s) : std::string();
}

// Where a row (or column) of the rebuilt grid takes its label and report
// label from: entry index of a label set pair, or a new row's question.
struct LABEL_SRC {
    const LANG_LABEL_SET* labels;
    const LANG_LABEL_SET* rpt;
    int index;
    const QST_RCD* qst; // a new row: its question (null for none)
    bool fromQst;
};

bool PutList(LANG_LABEL_SET** set, int slot, const std::vector<std::string>& items) {
    return Grid_PutLabelList(set, slot, items) != 0;
}

// Rebuilds a label set and its report-label set from the sources, slot by
// slot, with the report-label rule. The sources may be the sets rebuilt:
// every text is taken before anything is put.
void RebuildLabels(LANG_LABEL_SET** labels, LANG_LABEL_SET** rpt,
                   const std::vector<LABEL_SRC>& src) {
    if (ScErr_Pending()) return;
    std::vector<int> slots;
    std::vector<std::vector<std::string>> lab, rep;
    size_t longest = 0;
    for (int slot = -1; NextSlot(&slot);) {
        slots.push_back(slot);
        lab.emplace_back();
        rep.emplace_back();
        for (const LABEL_SRC& r : src) {
            std::string l, p;
            if (r.fromQst) {
                if (r.qst) l = Text(Lang_GetText(r.qst->text, slot, 0));
                p = l.substr(0, kRptNewMax);
            } else {
                l = Text(Lang_GetLabel(r.labels, slot, r.index, 0));
                p = Text(Lang_GetLabel(r.rpt, slot, r.index, 0));
            }
            if (l.size() > longest) longest = l.size();
            lab.back().push_back(std::move(l));
            rep.back().push_back(std::move(p));
        }
    }
    for (size_t i = 0; i < slots.size(); ++i)
        if (!PutList(labels, slots[i], lab[i])) return;
    if (longest <= kRptCopyMax) {
        Lang_CopyLabelSet(*labels, rpt);
        return;
    }
    for (size_t i = 0; i < slots.size(); ++i)
        if (!PutList(rpt, slots[i], rep[i])) return;
}

LABEL_SRC From(const LANG_LABEL_SET* labels, const LANG_LABEL_SET* rpt, int i) {
    return LABEL_SRC{labels, rpt, i, nullptr, false};
}

void SetName(GRID_RCD* g, const char* name) {
    char* held = g->name;
    U()->ShoStrCpy(&held, name ? name : "");
    g->name = held;
}

QST_RCD* StoreQst(int q) {
    QST_STORE* s = Qst_ProjectStore();
    return s && s->qsts && q >= 1 && q <= s->count ? s->qsts[q - 1].rcd : nullptr;
}

// The entry checks every edit shares: the grid record, its counts sound.
bool GridOk(uint16_t src, GRID_RCD* g) {
    if (!g) {
        QErr_Report(src, MVERR_NULL_OBJECT);
        return false;
    }
    if (!(g->flags & GRID_F_IN_USE) || g->rows < 0 || g->cols < 0 || g->rows > kQstMax ||
        g->cols > kQstMax || int64_t(g->rows) * g->cols > kQstMax) {
        QErr_Report(src, MVERR_RANGE);
        return false;
    }
    return true;
}

// Splits grid g (number n) at row or column at (0-based first moved index).
int Split(uint16_t srcCode, GRID_RCD* g, int n, const char* name1, const char* name2, int at,
          bool byCol) {
    if (QErr_Enter(srcCode)) return 0;
    if (!GridOk(srcCode, g)) return 0;
    int count = byCol ? g->cols : g->rows;
    if (!name1 || !name2 || at < 1 || at >= count) {
        QErr_Report(srcCode, MVERR_RANGE);
        return 0;
    }
    QST_STORE* s = Qst_ProjectStore();
    if (!s) {
        QErr_Report(srcCode, MVERR_NULL_OBJECT);
        return 0;
    }
    Notify(KIND_GRID, n);
    GRID_RCD second;
    Grid_Copy(g, &second, 1);
    SetName(&second, name2);
    GetMorvellUID(second.uid);
    if (QErr_Exit(srcCode)) {
        Grid_Free(&second);
        return 0;
    }
    int rows = g->rows, cols = g->cols;
    int r1 = byCol ? rows : at, c1 = byCol ? at : cols;
    int r2 = byCol ? rows : rows - at, c2 = byCol ? cols - at : cols;
    int16_t* m1 = NewMatrix(r1 * c1);
    int16_t* m2 = NewMatrix(r2 * c2);
    if ((r1 * c1 > 0 && !m1) || (r2 * c2 > 0 && !m2)) {
        QSho_Free(m1);
        QSho_Free(m2);
        Grid_Free(&second);
        QErr_Exit(srcCode);
        return 0;
    }
    for (int c = 0; c < c1; ++c)
        for (int r = 0; r < r1; ++r)
            m1[r + r1 * c] = Cell(g, r, c);
    for (int c = 0; c < c2; ++c)
        for (int r = 0; r < r2; ++r)
            m2[r + r2 * c] = Cell(g, byCol ? r : r + at, byCol ? c + at : c);
    g->matrix = QSho_Free(g->matrix);
    g->matrix = m1;
    second.matrix = QSho_Free(second.matrix);
    second.matrix = m2;
    std::vector<LABEL_SRC> keep, moved;
    for (int i = 0; i < count; ++i)
        (i < at ? keep : moved).push_back(From(nullptr, nullptr, i));
    // Each grid's labels of the split direction rebuilt from its own (the
    // fields of the packed record are reached by value only).
    auto labelsOf = [&](const GRID_RCD& r) { return byCol ? r.colHeads : r.rowLabels; };
    auto rptOf = [&](const GRID_RCD& r) { return byCol ? r.colRptLabels : r.rowRptLabels; };
    auto rebuild = [&](GRID_RCD& r, std::vector<LABEL_SRC>& from) {
        for (LABEL_SRC& k : from)
            k.labels = labelsOf(r), k.rpt = rptOf(r);
        LANG_LABEL_SET *h = labelsOf(r), *p = rptOf(r);
        RebuildLabels(&h, &p, from);
        if (byCol)
            r.colHeads = h, r.colRptLabels = p;
        else
            r.rowLabels = h, r.rowRptLabels = p;
    };
    rebuild(second, moved);
    rebuild(*g, keep);
    if (byCol) {
        g->cols = int16_t(c1);
        second.cols = int16_t(c2);
        // The automatic groups of the moved columns go with them.
        int held = g->autoGroups ? U()->ShoSize(g->autoGroups) / 2 : 0;
        if (held > at) {
            int moving = (held < cols ? held : cols) - at;
            second.autoGroups = QSho_Alloc<int16_t>(2 * moving);
            if (second.autoGroups)
                std::memcpy(second.autoGroups, g->autoGroups + at, size_t(2 * moving));
            g->autoGroups = QSho_ReSize(g->autoGroups, 2 * at);
        }
    } else {
        g->rows = int16_t(r1);
        second.rows = int16_t(r2);
    }
    if (QErr_Exit(srcCode)) {
        Grid_Free(&second);
        return 0;
    }
    SetName(g, name1);
    Grid_ResyncAutoGroups(s, n, 1);
    // g is not used past this point: the grid block may move.
    int n2 = ScErr_Pending() ? 0 : Grid_Add(s, &second);
    if (!n2) {
        Grid_Free(&second);
        QErr_Exit(srcCode);
        return 0;
    }
    Grid_LinkQsts(s, n2);
    Grid_ResyncAutoGroups(s, n2, 1);
    return QErr_Exit(srcCode) ? 0 : n2;
}

} // namespace

void Grid_ResyncAutoGroups(QST_STORE* s, int grid, int force) {
    if (!ScErr_Pending()) Grid_SyncAutoGroups(s, grid, force);
}

int Grid_NextLangSlot(int* cursor) {
    const LANG_TABLE* t = Lang_ProjectTable();
    if (t) return Lang_NextSlot(t, cursor);
    if (*cursor < 0) {
        *cursor = 0;
        return 1;
    }
    return 0;
}

PACKEDSTR* Grid_PackStrings(const std::vector<std::string>& items) {
    if (ScErr_Pending()) return nullptr;
    int k = 0;
    long total = 0;
    for (const std::string& s : items)
        if (!PackedStrAccumSizes(int(s.size()), &k, &total)) {
            ScErr_Report(0x0300, MVERR_LIMIT);
            return nullptr;
        }
    // One spare byte: an empty string still takes its terminator.
    PACKEDSTR* list = nullptr;
    Create(&list, k, total + 1);
    for (size_t i = 0; list && i < items.size() && !ScErr_Pending(); ++i)
        PACKEDSTR::AddStr(list, items[i].c_str());
    if (list && !ScErr_Pending()) Trim(&list);
    if (ScErr_Pending() || !list) {
        U()->ShoFree(&list);
        return nullptr;
    }
    return list;
}

int Grid_PutLabelList(LANG_LABEL_SET** set, int slot, const std::vector<std::string>& items) {
    if (!*set) Lang_CreateLabelSet(set, SlotCount());
    if (!*set) return 0;
    PACKEDSTR* list = Grid_PackStrings(items);
    if (!list) return 0;
    return Lang_SetLabelList(*set, slot, &list) != 0 ? 1 : 0;
}

namespace {
// Index of element (i, j) of a rows x cols matrix held row by row or
// column by column; -1 outside it.
int64_t MatrixIndex(int i, int j, int rows, int cols, int rowMajor) {
    if (i < 0 || j < 0 || i >= rows || j >= cols) return -1;
    return rowMajor ? j + int64_t(i) * cols : i + int64_t(j) * rows;
}
} // namespace

int Grid_MatrixAt(int i, int j, int rows, int cols, int rowMajor, const int16_t* numbers) {
    const int64_t at = numbers ? MatrixIndex(i, j, rows, cols, rowMajor) : -1;
    return at >= 0 ? numbers[at] : 0;
}

int Grid_PickListQst(int k, int c, int n, int cols, int stepOrder, const int16_t* list) {
    if (!list) return 0;
    const int64_t at = MatrixIndex(k, c, n, cols, stepOrder == 1);
    return at >= 0 && at < list[0] ? Grid_MatrixAt(k, c, n, cols, stepOrder == 1, list + 1) : 0;
}

namespace {

// Grid g (number grid) gains added rows below its own: cell(k, c) gives
// the cell of added row k in column c and addSrc(k) where its labels come
// from. The grid then takes the name, its questions are linked to it and
// its automatic groups are rebuilt.
template <class CELL, class SRC>
void AddRows(uint16_t code, GRID_RCD* g, int grid, int added, const char* name, CELL cell,
             SRC addSrc) {
    int rows = g->rows, cols = g->cols, total = rows + added;
    int16_t* m = NewMatrix(total * cols);
    if (total * cols > 0 && !m) return void(QErr_Exit(code));
    for (int c = 0; c < cols; ++c) {
        for (int r = 0; r < rows; ++r)
            m[r + total * c] = Cell(g, r, c);
        for (int k = 0; k < added; ++k)
            m[rows + k + total * c] = int16_t(cell(k, c));
    }
    std::vector<LABEL_SRC> src;
    for (int r = 0; r < rows; ++r)
        src.push_back(From(g->rowLabels, g->rowRptLabels, r));
    for (int k = 0; k < added; ++k)
        src.push_back(addSrc(k, m));
    g->matrix = QSho_Free(g->matrix);
    g->matrix = m;
    g->rows = int16_t(total);
    LANG_LABEL_SET *l = g->rowLabels, *p = g->rowRptLabels;
    RebuildLabels(&l, &p, src);
    g->rowLabels = l, g->rowRptLabels = p;
    if (QErr_Exit(code)) return;
    SetName(g, name);
    Grid_LinkQsts(Qst_ProjectStore(), grid);
    Grid_ResyncAutoGroups(Qst_ProjectStore(), grid, 1);
    QErr_Exit(code);
}

} // namespace

void Grid_AddQsts(GRID_RCD* g, int grid, int n, const int16_t* list, int stepOrder,
                  const char* name) {
    if (QErr_Enter(kSrcAddQsts)) return;
    if (!GridOk(kSrcAddQsts, g)) return;
    if (n < 1 || !list || list[0] < 0 || int64_t(g->rows + n) * g->cols > kQstMax)
        return QErr_Report(kSrcAddQsts, MVERR_RANGE);
    int rows = g->rows, cols = g->cols;
    AddRows(
        kSrcAddQsts, g, grid, n, name,
        [&](int k, int c) { return Grid_PickListQst(k, c, n, cols, stepOrder, list); },
        [&](int k, const int16_t* m) {
            // A new row's labels come from its question in column 1.
            return LABEL_SRC{nullptr, nullptr, 0, cols ? StoreQst(m[rows + k]) : nullptr, true};
        });
}

void Grid_AppendGrid(GRID_RCD* g, int grid, int other, const char* name) {
    if (QErr_Enter(kSrcAppend)) return;
    if (!GridOk(kSrcAppend, g)) return;
    GRID_RCD* o = Qst_GridSlot(Qst_ProjectStore(), other);
    if (!o || o == g || !(o->flags & GRID_F_IN_USE) || !name || o->cols != g->cols || o->rows < 0 ||
        int64_t(g->rows + o->rows) * g->cols > kQstMax)
        return QErr_Report(kSrcAppend, MVERR_RANGE);
    AddRows(
        kSrcAppend, g, grid, o->rows, name, [&](int k, int c) { return Cell(o, k, c); },
        [&](int k, const int16_t*) { return From(o->rowLabels, o->rowRptLabels, k); });
}

int Grid_SplitAtRow(GRID_RCD* g, int grid, const char* name1, const char* name2, int s) {
    return Split(kSrcSplitRow, g, grid, name1, name2, s - 1, false);
}

int Grid_SplitAtCol(GRID_RCD* g, int grid, const char* name1, const char* name2, int s) {
    return Split(kSrcSplitCol, g, grid, name1, name2, s - 1, true);
}

int Grid_RemoveRows(GRID_RCD* g, int grid, const char* name, const uint8_t* rowBits,
                    int16_t* rowMap, int* oldRows, int16_t** oldMatrix) {
    if (QErr_Enter(kSrcRemoveRows)) return 0;
    if (!rowBits || !rowMap || !oldRows || !oldMatrix) {
        QErr_Report(kSrcRemoveRows, MVERR_NULL_ARG);
        return 0;
    }
    if (!GridOk(kSrcRemoveRows, g)) return 0;
    Notify(KIND_GRID, grid);
    int rows = g->rows, cols = g->cols;
    *oldRows = rows;
    *oldMatrix = QSho_Copy(g->matrix);
    auto removed = [&](int i) { return (rowBits[i / 8] >> (i % 8)) & 1; };
    for (int slot = -1; NextSlot(&slot);)
        for (int i = 0; i < rows; ++i) {
            if (!removed(i)) continue;
            const char* label = Lang_GetLabel(g->rowLabels, slot, i, 0);
            for (int c = 0; c < cols; ++c)
                if (QST_RCD* q = StoreQst(Cell(g, i, c))) {
                    Qst_SetText(q, label, slot);
                    q->grid = 0;
                }
        }
    if (QErr_Exit(kSrcRemoveRows)) return 0;
    std::memset(rowMap, 0, sizeof(int16_t) * kQstMax);
    std::vector<LABEL_SRC> src;
    int kept = 0;
    for (int i = 0; i < rows; ++i)
        if (!removed(i)) {
            rowMap[i] = int16_t(++kept);
            src.push_back(From(g->rowLabels, g->rowRptLabels, i));
        }
    int16_t* m = NewMatrix(kept * cols);
    if (kept * cols > 0 && !m) return QErr_Exit(kSrcRemoveRows), 0;
    for (int c = 0; c < cols; ++c)
        for (int i = 0; i < rows; ++i)
            if (rowMap[i]) m[rowMap[i] - 1 + kept * c] = Cell(g, i, c);
    g->matrix = QSho_Free(g->matrix);
    g->matrix = m;
    g->rows = int16_t(kept);
    if (kept > 0) {
        LANG_LABEL_SET *l = g->rowLabels, *p = g->rowRptLabels;
        RebuildLabels(&l, &p, src);
        g->rowLabels = l, g->rowRptLabels = p;
        if (QErr_Exit(kSrcRemoveRows)) return 0;
        SetName(g, name);
        Grid_ResyncAutoGroups(Qst_ProjectStore(), grid, 1);
        QErr_Exit(kSrcRemoveRows);
        return 0;
    }
    // No row is left: the grid goes, and with it the automatic groups that
    // nothing else refers to.
    int held = g->autoGroups ? U()->ShoSize(g->autoGroups) / 2 : 0;
    if (held > cols) held = cols;
    for (int c = 0; c < held && !ScErr_Pending(); ++c) {
        int grp = g->autoGroups[c];
        g->autoGroups[c] = 0;
        if (grp <= 0) continue;
        Qst_ClearQGroupGridTie(grp);
        if (Proj_Get() && Proj_IsItemInUse(KIND_QGROUP, grp)) continue;
        // The deletion's broadcast lowers the later columns' numbers too.
        QGroup_DeleteCmd(QGroup_ProjectList(), grp);
    }
    if (QErr_Exit(kSrcRemoveRows)) return 0;
    Grid_Free(g);
    return 1;
}
