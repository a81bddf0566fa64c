// Grid copies for the grid tiles of a copied page, and the filling of
// untranslated texts of a question or a grid from another language slot.
#include "questionnaire/qst_gridcopy.h"

#include <cstring>

#include "pmlformat/pml_uid.h"
#include "project/projchange.h"
#include "project/project.h"
#include "questionnaire/qst_err.h"
#include "questionnaire/qst_gridedit.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "tiles/tile_rcd.h"
#include "tiles/tile_ref.h"

namespace {

constexpr uint16_t kSrcCopyForTile = 0x03A3;
constexpr uint16_t kSrcQstFill = 0x0339;
constexpr uint16_t kSrcGridFill = 0x033A;
constexpr int kNameMax = 200;

// A copy of question q appended to the store (new unique ID, no stored
// answers); its number, 0 for none or on a failure.
int CopyQstToEnd(QST_STORE* s, int q) {
    if (q < 1 || q > s->count) return 0;
    QST_RCD r;
    Qst_CopyOut(s, &r, q, 0);
    if (ScErr_Pending()) return 0;
    int n = Qst_Insert(s, &r, 0, 0);
    if (!n) Qst_FreeMembers(&r);
    return n;
}

void FillScale(SCALE_RCD* sc, int target, int source) {
    if (!sc) return;
    Lang_FillUnsetLabels(sc->endLabels, target, source);
    if (sc->boxes) Lang_FillUnsetLabels(sc->boxes->labels, target, source);
    Lang_FillUnsetLabels(sc->rankLabels, target, source);
}

} // namespace

void Grid_CopyForTile(QST_STORE* s, TILE_REF* ref) {
    if (QErr_Enter(kSrcCopyForTile)) return;
    if (!s) return QErr_Report(kSrcCopyForTile, MVERR_NULL_OBJECT);
    if (!ref || !(ref->kindWord & TILE_REF_VALID) || Tile_GetKind(ref) != TILE_KIND_GRID ||
        !ref->grid)
        return QErr_Report(kSrcCopyForTile, MVERR_RANGE);
    int old = ref->grid->gridNum;
    GRID_RCD* g = Qst_GridSlot(s, old);
    if (!g || !(g->flags & GRID_F_IN_USE) || g->rows < 0 || g->cols < 0 ||
        int64_t(g->rows) * g->cols > kQstMax)
        return QErr_Report(kSrcCopyForTile, MVERR_RANGE);
    GRID_RCD copy;
    Grid_Copy(g, &copy, 1);
    char name[kNameMax + 1] = "Copy of ";
    ScUtil()->StrCat(name, g->name ? g->name : "", kNameMax);
    char* held = copy.name;
    ScUtil()->ShoStrCpy(&held, name);
    copy.name = held;
    if (QErr_Exit(kSrcCopyForTile)) return Grid_Free(&copy);
    int cells = copy.rows * copy.cols;
    if (cells && (!copy.matrix || ScUtil()->ShoSize(copy.matrix) < 2 * cells)) {
        Grid_Free(&copy);
        return QErr_Report(kSrcCopyForTile, MVERR_DATA);
    }
    // Column by column, rows within a column: the matrix order.
    for (int i = 0; i < cells && !ScErr_Pending(); ++i)
        copy.matrix[i] = int16_t(CopyQstToEnd(s, copy.matrix[i]));
    // The extra question goes with the copy as a copy of its own, so that no
    // question belongs to two grids.
    if (copy.extra) copy.extra = int16_t(CopyQstToEnd(s, copy.extra));
    if (QErr_Exit(kSrcCopyForTile)) return Grid_Free(&copy);
    GetMorvellUID(copy.uid);
    int n = Grid_Add(s, &copy);
    if (!n) {
        Grid_Free(&copy);
        QErr_Exit(kSrcCopyForTile);
        return;
    }
    ref->grid->gridNum = int16_t(n);
    ref->gridRcd = Qst_GridSlot(s, n);
    if (Proj_Get()) Proj_SetChanged(PROJ_CHG_STRUCT);
    Grid_LinkQsts(s, n);
    Grid_ResyncAutoGroups(s, n, 0);
    QErr_Exit(kSrcCopyForTile);
}

void Qst_FillUnsetLang(QST_STORE* s, int n, int target, int source) {
    if (QErr_Enter(kSrcQstFill)) return;
    QST_RCD* q = s && n >= 1 && n <= s->count ? Qst_Get(s, n) : nullptr;
    if (QErr_Exit(kSrcQstFill)) return;
    if (!q) return QErr_Report(kSrcQstFill, MVERR_NULL_ARG);
    Lang_FillUnsetText(q->rptLabel, target, source);
    Lang_FillUnsetText(q->text, target, source);
    FillScale(Qst_GetScale(s, n), target, source);
    if (QErr_Exit(kSrcQstFill)) return;
    if (Proj_Get()) Proj_NotifyItemChanged(KIND_QST, n);
    QErr_Exit(kSrcQstFill);
}

void Grid_FillUnsetLang(QST_STORE* s, int n, int target, int source) {
    if (QErr_Enter(kSrcGridFill)) return;
    GRID_RCD* g = Qst_GridSlot(s, n);
    if (!g) return QErr_Report(kSrcGridFill, MVERR_NULL_ARG);
    Lang_FillUnsetLabels(g->rowLabels, target, source);
    Lang_FillUnsetLabels(g->rowRptLabels, target, source);
    Lang_FillUnsetLabels(g->colHeads, target, source);
    Lang_FillUnsetLabels(g->colRptLabels, target, source);
    int pos = 0, q = 0;
    while (!ScErr_Pending() && Grid_NextQst(g, &pos, &q, 0))
        if (q >= 1 && q <= s->count) Qst_FillUnsetLang(s, q, target, source);
    if (QErr_Exit(kSrcGridFill)) return;
    if (Proj_Get()) Proj_NotifyItemChanged(KIND_GRID, n);
    QErr_Exit(kSrcGridFill);
}
