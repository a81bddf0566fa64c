// Edit sets of question, grid and in-line graphic tiles, the grid work area
// and the tile pairs an edit reaches.
#include "questionnaire/qst_edit.h"

#include <cstring>
#include <vector>

#include "answers/formsel.h"
#include "appstate/appglob.h"
#include "appstate/objkind.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/docops.h"
#include "project/docsettings.h"
#include "project/pagelist.h"
#include "project/projchange.h"
#include "project/project.h"
#include "questionnaire/grid_editwork.h"
#include "questionnaire/qst_err.h"
#include "questionnaire/qst_tilehooks.h"
#include "questionnaire/scale_list.h"
#include "tiles/tile_access.h"
#include "tiles/tile_copy.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_move.h"
#include "tiles/tile_multi.h"
#include "tiles/tile_refs.h"

namespace {

// Source codes that name the function at work in its calls to QErr_Enter, QErr_Exit and
// QErr_Report. The edit functions give up when one of the first two gives a nonzero result, so an
// error met halfway stops the steps that follow.
constexpr uint16_t kSrcBegin = 0x0311;
constexpr uint16_t kSrcPrep = 0x0312;
constexpr uint16_t kSrcCompareQst = 0x0314;
constexpr uint16_t kSrcApplyToQst = 0x0318;
constexpr uint16_t kSrcApply = 0x0319;
constexpr uint16_t kSrcEnd = 0x031A;
constexpr uint16_t kSrcElsewhere = 0x0397;
constexpr uint16_t kSrcCompareGrid = 0x0396;
constexpr uint16_t kSrcPairs = 0x0398;
// Written sub-kind of long unique answers (scale flag word).
constexpr uint32_t kScLongUnique = 0x180;

// The dialogs reach this code through these hooks. They are empty until Qst_SetEditHooks fills
// them, so a hook is tested before it is called.
QST_EDIT_HOOKS gEdit{};

DOCUMENT* DocAt(int doc) {
    return Proj_GetDoc(App_DocList(), doc);
}
// The document list lets several tiles show one question or grid.
bool Several() {
    const DOC_LIST* l = App_DocList();
    return l && (l->options & DOCLIST_OPT_SHARED_QSTS) != 0;
}
// Bit 0 web-survey settings, bit 1 disk/kiosk settings of document doc.
int Medium(int doc) {
    const DOCUMENT* d = DocAt(doc);
    // A document without questionnaire settings counts like one with neither web nor disk/kiosk
    // settings: both give 0, which Qst_EditSameMedium takes as paper.
    if (!d || !d->qstnr) return 0;
    return (d->qstnr->web ? 1 : 0) | (d->qstnr->kiosk ? 2 : 0);
}
// The document numbers its questions: bit 2 of its automatic numbering
// record is the Autonumber page's switch, as the layout reads it.
bool AutoNumOn(int doc) {
    const DOCUMENT* d = DocAt(doc);
    return d && d->autoNum && (d->autoNum->flags & AUTONUM_ON) != 0;
}

// The work pointer of an edit set is untyped and editKind tells what it points to. A null result
// therefore means either no set, a set of another kind, or a work block that was not allocated.
QST_RCD* WorkQst(QST_EDIT_SET* set) {
    return set && set->editKind == QST_EDIT_KIND_QST ? static_cast<QST_RCD*>(set->work) : nullptr;
}
GRID_EDIT_WORK* WorkGrid(QST_EDIT_SET* set) {
    return set && set->editKind == QST_EDIT_KIND_GRID ? static_cast<GRID_EDIT_WORK*>(set->work)
                                                      : nullptr;
}

int TileGridNum(const TILE_REF& r) {
    return r.grid ? r.grid->gridNum : 0;
}
// A question tile can keep its question number in two records, and both must agree or the tile
// would name two different questions.
void SetTileQstNum(TILE_REF* r, int q) {
    if (r->qst) r->qst->qstNum = int16_t(q);
    if (r->qstBoxes) r->qstBoxes->qstNum = int16_t(q);
}
bool RefValid(const TILE_REF& r) {
    return (r.kindWord & TILE_REF_VALID) != 0;
}
int RefKind(const TILE_REF& r) {
    return int(r.kindWord & 0x3F);
}

// A copy of a tile that the reference owns, with blocks of its own and its
// layout to be done again.
void Duplicate(const TILE_REF* src, TILE_REF* dst) {
    Tile_Duplicate(src, dst, 0);
}

// The question tile a new question copies: the one that stands just before
// the insertion point in the same column section (in-line graphic tiles
// passed over), 0 none. A tile selected by a handle gets the new tile after
// it; otherwise the new tile goes in front of the selection.
int FindQstAbove(int doc) {
    TILE_LIST* list = Qst_DocBody(doc);
    if (!list) return 0;
    int m = 0;
    const int first = Tile_GetNthSel(list, 1, &m, nullptr);
    // The position the new tile will take. With tile 5 selected by its handle this is 6 and the
    // search starts at tile 5; with tile 5 selected otherwise it is 5 and the search starts at
    // tile 4. Without a selected tile it is one past the end.
    const int at = first > 0 ? (m ? first + 1 : first) : list->count + 1;
    // When the tile now at the insertion point opens a section or column, the tile before it
    // stands in another one and is no model for the new tile.
    TILE_REF next{};
    if (at <= list->count && Tile_GetRef(list, &next, at, nullptr) &&
        (Tile_GetNewSection(&next) || Tile_GetNewColumn(&next)))
        return 0;
    for (int t = at - 1; t >= 1; --t) {
        TILE_REF r{};
        if (!Tile_GetRef(list, &r, t, nullptr)) return 0;
        const int k = Tile_GetKind(&r);
        if (k == TILE_KIND_QST || k == TILE_KIND_QST_BOXES) return t;
        // An in-line graphic that opens a section or column ends the search, because tiles further
        // up belong to the previous one. A grid ends it too, as it is no question to copy.
        if (k != TILE_KIND_INLINE || Tile_GetNewSection(&r) || Tile_GetNewColumn(&r)) return 0;
    }
    return 0;
}

// Whether document doc takes another tile; a full one shows the limit
// message.
bool MayAddTile(int doc) {
    const DOCUMENT* d = DocAt(doc);
    return d && !App_CheckObjLimit(App_GetMainFrame(), OBJ_QSTNR_TILE, d, nullptr);
}

// A missing store, scale list or scale record counts as not multi-answer, so callers may pass the
// scale number 0 that the comparison leaves behind.
bool IsMulti(QST_STORE* s, int scale) {
    SCALE_RCD* sc = s && s->scales ? Scale_GetRecord(s->scales, scale) : nullptr;
    return sc && Scale_Kind(sc) == SC_CHECKBOX && Scale_IsMulti(sc);
}
bool IsLongUnique(QST_STORE* s, int scale) {
    SCALE_RCD* sc = s && s->scales ? Scale_GetRecord(s->scales, scale) : nullptr;
    // Both bits of the mask must be set; one alone marks another written sub-kind.
    return sc && Scale_Kind(sc) == SC_WRITTEN && (sc->flags & kScLongUnique) == kScLongUnique;
}

bool PairListed(const TILE_PAIRS* pairs, int doc, int tile) {
    int c = 0, d = 0, t = 0;
    while (TilePairs_Next(&c, pairs, &d, &t))
        if (d == doc && t == tile) return true;
    return false;
}

// The scope filter of an edit: scope 0 keeps every pair, otherwise the
// selected tiles of the active document and, for scope 2, every tile of a
// document of the active one's medium.
bool InScope(int scope, int doc, int tile, int active) {
    if (scope == QST_SCOPE_ALL) return true;
    if (doc == active && Tile_IsSelected(Qst_DocBody(doc), tile)) return true;
    return scope == QST_SCOPE_MEDIUM && Qst_EditSameMedium(doc, active);
}

// Releases what the record points to but not the record; Qst_EditEnd frees that block afterwards.
void FreeQstWork(QST_RCD* q) {
    if (!q) return;
    Qst_FreeMembers(q);
}

// When the tile after the new one begins a page, column or section, the new tile would stay behind
// at the end of the previous one. Handing the breaks over makes the new tile the first there. The
// last tile of the list has no follower, so nothing moves.
void MoveBreaksOnto(TILE_LIST* list, int pos, int doc) {
    if (pos >= list->count) return;
    TILE_REF next{};
    if (!Tile_GetRef(list, &next, pos + 1, nullptr)) return;
    if (Tile_GetNewPage(&next) || Tile_GetNewColumn(&next) || Tile_GetNewSection(&next)) {
        Tile_MoveBreaks(list, pos, pos + 1, doc);
        // The former first tile has lost its breaks, so the update starts at it.
        Tile_MarkUpdFrom(list, pos + 1, 4, doc);
    }
}

} // namespace

// The structure is copied, so the caller's own need not stay alive. A null argument empties the
// hooks again.
void Qst_SetEditHooks(const QST_EDIT_HOOKS* hooks) {
    gEdit = hooks ? *hooks : QST_EDIT_HOOKS{};
}

const QST_EDIT_HOOKS& Qst_EditHooks() {
    return gEdit;
}

// ---- Insert rules ----

namespace {

DOC_LIST* Docs() {
    PROJECT* p = Proj_Get();
    return p ? static_cast<DOC_LIST*>(p->slot[PS_DOC_LIST]) : nullptr;
}

// The question or grid a neighbour tile shows; in-line graphics are passed
// over and counted.
void Neighbour(TILE_LIST* list, int from, int step, int16_t* qst, int16_t* grid, int16_t* skipped) {
    *qst = *grid = *skipped = 0;
    for (int t = from; list && t >= 1 && t <= list->count; t += step) {
        TILE_REF r{};
        if (!Tile_GetRef(list, &r, t, Qst_ProjectStore())) return;
        const int k = Tile_GetKind(&r);
        if (k == TILE_KIND_INLINE) {
            ++*skipped;
            continue;
        }
        if (k == TILE_KIND_GRID)
            *grid = int16_t(r.grid ? r.grid->gridNum : 0);
        else
            *qst = int16_t(Tile_GetQstNum(&r));
        return;
    }
}

} // namespace

int Qst_RememberedInsertChoice() {
    DOC_LIST* l = Docs();
    // The choice sits in the option word from bit 5 upwards, so the masked bits are shifted down;
    // 0 stands for no remembered choice.
    return l ? (l->options & DOCLIST_OPT_INSERT_RULE) >> 5 : 0;
}

// Fills the rules that tell Qst_EditInsertElsewhere where a new tile goes in the other
// questionnaires. Returns 1 when the user still has to choose, and 0 when no rules apply or a
// remembered choice of 1 to 3 settles it. The rules stay inactive, and nothing is inserted
// elsewhere, with fewer than two questionnaires or a mode other than 1 and 5.
int Qst_PrepInsertRules(const QST_EDIT_SET* set, int mode, int doc, QST_INSERT_RULES* rules) {
    *rules = QST_INSERT_RULES{};
    DOC_LIST* l = Docs();
    DOCUMENT* d = l ? Proj_GetDoc(l, doc) : nullptr;
    if (!set || !mode || !d) return 0;
    rules->doc = int16_t(doc);
    if (Proj_CountQstnrs(l) < 2 || (mode != 1 && mode != 5)) return 0;
    rules->active = 1;
    TILE_LIST* list = d->body;
    int m = 0;
    const int n = list ? Tile_GetNthSel(list, 1, &m, nullptr) : 0;
    if (n < 1) {
        rules->atStart = 1;
    } else {
        // The number the new tile will have. With tile 3 of 10 selected by its handle it is 4, so
        // the search for the previous neighbour starts at 3 and for the next one at 4. Selected
        // otherwise it is 3, and the searches start at 2 and 3.
        const int i = m ? n + 1 : n;
        if (i == 1)
            rules->atStart = 1;
        else if (i > list->count)
            rules->atEnd = 1;
        else {
            Neighbour(list, m ? n : n - 1, -1, &rules->prevQst, &rules->prevGrid,
                      &rules->prevSkipped);
            Neighbour(list, i, 1, &rules->nextQst, &rules->nextGrid, &rules->nextSkipped);
        }
    }
    rules->choice = int16_t(Qst_RememberedInsertChoice());
    return rules->choice >= 1 && rules->choice <= 3 ? 0 : 1;
}

int Qst_AskInsertRules(QST_INSERT_RULES* rules) {
    // A missing dialog is the caller's to report: it frees its edit set
    // first, which nothing does while an error is pending.
    if (!gEdit.askInsertRules) return -1;
    // The result has three values: 1 accepted, 0 declined, -1 no dialog installed. A caller must
    // not treat it as a plain yes or no, since -1 is also nonzero.
    return gEdit.askInsertRules(rules) ? 1 : 0;
}

// A document with web settings alone (1) does not match one with web and disk/kiosk settings (3),
// although both have a web part; two documents without settings match.
bool Qst_EditSameMedium(int a, int b) {
    const int ma = Medium(a);
    const int mb = Medium(b);
    // Paper-ness, disk/kiosk settings and web settings must all agree.
    return (ma == 0) == (mb == 0) && (ma & 2) == (mb & 2) && (ma & 1) == (mb & 1);
}

// ---- Tile pairs ----

int TilePairs_Count(const TILE_PAIRS* list) {
    return list ? list->count : 0;
}

// Appends one pair and creates the list on first use. Nothing here looks for duplicates;
// Qst_EditBegin checks with PairListed before it adds tiles of the active document.
void TilePairs_Add(QST_STORE*, TILE_PAIRS** holder, int doc, int tile) {
    if (QErr_Enter(kSrcPairs)) return;
    if (!holder) return QErr_Report(kSrcPairs, MVERR_NULL_HOLDER);
    int count = *holder ? (*holder)->count : 0;
    // Bytes needed once the new pair is in: a 16-bit count and two 16-bit values per pair. With 5
    // pairs present that is 13 words, or 26 bytes.
    int32_t need = (2 * count + 3) * 2;
    int32_t have = *holder ? ScUtil()->ShoSize(*holder) : 0;
    if (have < need) {
        // The extra 100 bytes hold 25 more pairs, so most additions need no new block. If the
        // resize fails, the holder keeps the list it had.
        TILE_PAIRS* b = QSho_ReSize(*holder, need + 100);
        if (!b) {
            QErr_Exit(kSrcPairs);
            return;
        }
        // A block that did not exist before has no valid count yet; a grown one keeps its count.
        if (!*holder) b->count = 0;
        *holder = b;
    }
    TILE_PAIRS* p = *holder;
    p->e[2 * count] = int16_t(doc);
    p->e[2 * count + 1] = int16_t(tile);
    p->count = int16_t(count + 1);
}

// The cursor is the zero-based index of the next pair. Start it at 0 and call until the result is
// 0. Either output may be null when the caller does not need it.
int TilePairs_Next(int* cursor, const TILE_PAIRS* list, int* doc, int* tile) {
    if (!cursor || !list) return 0;
    if (*cursor < 0) *cursor = 0;
    if (*cursor >= list->count) return 0;
    if (doc) *doc = list->e[2 * *cursor];
    if (tile) *tile = list->e[2 * *cursor + 1];
    ++*cursor;
    return 1;
}

// ---- Grid work area ----

namespace {
// With keep set, an existing label set is emptied and used again. Otherwise the old pointer is
// overwritten unread, which suits memory that holds no label set yet.
void ResetLabelSet(LANG_TEXT_SET** set, int keep) {
    if (keep && *set) {
        Qst_TextSetClear(*set);
        return;
    }
    *set = nullptr;
    Qst_TextSetNew(set, Qst_LangCount(), 1);
}
} // namespace

// Pass keep 0 for a fresh row and nonzero for one that already owns its labels. With 0 the old
// pointers are dropped, not freed.
void Grid_InitEditRow(GRID_EDIT_ROW* r, int keep) {
    if (!r) return;
    // The label sets are taken out before the memset, which would otherwise wipe the pointers to
    // blocks that are to be used again.
    LANG_TEXT_SET* label = keep ? r->label : nullptr;
    LANG_TEXT_SET* rpt = keep ? r->rptLabel : nullptr;
    std::memset(static_cast<void*>(r), 0, sizeof *r);
    ResetLabelSet(&label, keep);
    ResetLabelSet(&rpt, keep);
    r->label = label;
    r->rptLabel = rpt;
    r->number = TILE_AUTO;
}

void Grid_FreeEditRow(GRID_EDIT_ROW* r) {
    if (!r) return;
    // The free function takes the address of a pointer, so a local stands in for the field; the
    // fields are set to null afterwards so that they do not point to freed blocks.
    LANG_TEXT_SET* t = r->label;
    Qst_TextSetFree(&t);
    t = r->rptLabel;
    Qst_TextSetFree(&t);
    r->label = r->rptLabel = nullptr;
}

void Grid_InitEditCol(GRID_EDIT_COL* c, int keep) {
    if (!c) return;
    // The answer area, tail and box layout own blocks of their own. They are released before the
    // memset, since their pointers are lost after it. With keep 0 the column is taken as raw
    // memory and nothing is freed.
    if (keep) {
        Tile_FreeAnsArea(&c->ans);
        if (c->tail) Tile_FreeQstTail(c->tail);
        c->tail = QSho_Free(c->tail);
        Tile_FreeBoxLayout(&c->box);
    }
    LANG_TEXT_SET* head = keep ? c->heading : nullptr;
    LANG_TEXT_SET* rpt = keep ? c->rptLabel : nullptr;
    std::memset(static_cast<void*>(c), 0, sizeof *c);
    ResetLabelSet(&head, keep);
    ResetLabelSet(&rpt, keep);
    c->heading = head;
    c->rptLabel = rpt;
    c->number = TILE_AUTO;
    // The memset left 0 here, so the marker for no value is set explicitly.
    c->forcedSum = Grid_NoValue();
    Tile_InitAnsArea(&c->ans);
    // The tail is a block of its own. If the allocation fails the column is left with a null tail,
    // which the functions that free a column test for.
    QST_TAIL* tail = QSho_Alloc<QST_TAIL>(int32_t(sizeof(QST_TAIL)));
    if (tail) Tile_InitQstTail(tail);
    c->tail = tail;
    Tile_InitBoxLayout(&c->box);
}

void Grid_FreeEditCol(GRID_EDIT_COL* c) {
    if (!c) return;
    LANG_TEXT_SET* t = c->heading;
    Qst_TextSetFree(&t);
    t = c->rptLabel;
    Qst_TextSetFree(&t);
    c->heading = c->rptLabel = nullptr;
    Tile_FreeAnsArea(&c->ans);
    if (c->tail) Tile_FreeQstTail(c->tail);
    c->tail = QSho_Free(c->tail);
    Tile_FreeBoxLayout(&c->box);
    c->clean = QSho_Free(c->clean);
    c->expChoices = QSho_Free(c->expChoices);
}

void Grid_EditColTakeQst(const QST_RCD* q, GRID_EDIT_COL* c) {
    if (!q || !c) return;
    // Packs three values into one word: bits 4 and 5 of the question's flags go to bits 0 and 1,
    // the minimum starts at bit 2 and the maximum at bit 10. Flag value 1 with minimum 2 and
    // maximum 5 gives 1 + 8 + 5120 = 5129. A minimum above 255 would run into the maximum.
    c->ansFlags = ((q->flags >> 4) & 3) | (uint32_t(q->minAns) << 2) | (uint32_t(q->maxAns) << 10);
    c->clean = QSho_Free(c->clean);
    // The column gets copies, so that freeing it leaves the question's own blocks alone. The
    // column's previous block is released first.
    c->clean = QSho_Copy(q->clean);
    c->expChoices = QSho_Free(c->expChoices);
    c->expChoices = QSho_Copy(q->expChoices);
}

// Expects raw memory and frees nothing. Rows and columns start with a count of 0; Qst_EditBegin
// adds the first of each for a new grid.
void Grid_InitEditWork(GRID_EDIT_WORK* w) {
    if (!w) return;
    std::memset(static_cast<void*>(w), 0, sizeof *w);
    LANG_TEXT_SET* l = nullptr;
    Qst_TextSetNew(&l, Qst_LangCount(), 0);
    w->label = l;
    w->trail1 = w->trail2 = -1;
}

void Grid_FreeEditWork(GRID_EDIT_WORK* w) {
    if (!w) return;
    // The count is held against kGridEditMax as well, so a count beyond the arrays cannot lead
    // past their end.
    for (int i = 0; i < w->rowCount && i < kGridEditMax; ++i)
        Grid_FreeEditRow(&w->rows[i]);
    LANG_TEXT_SET* l = w->label;
    Qst_TextSetFree(&l);
    w->label = nullptr;
    for (int i = 0; i < w->colCount && i < kGridEditMax; ++i)
        Grid_FreeEditCol(&w->cols[i]);
    w->name = QSho_Free(w->name);
    // With the counts at 0 a second call finds no rows or columns to free. The work block itself
    // is left to the caller.
    w->rowCount = w->colCount = 0;
}

// ---- Stepping through the tiles of an item ----

int Qst_EditNextTileOf(QST_STORE* s, int* cursor, int n, int isGrid, int doc) {
    TILE_LIST* list = Qst_DocBody(doc);
    if (!cursor || !list || n <= 0) return 0;
    // Unless the document list allows shared questions, one tile per item is all that is looked
    // for, so a search that has already returned a tile ends here.
    if (*cursor > 0 && !Several()) return 0;
    for (int t = (*cursor < 0 ? 0 : *cursor) + 1; t <= list->count; ++t) {
        TILE_REF r{};
        if (!Tile_GetRef(list, &r, t, s) || !RefValid(r)) continue;
        int k = RefKind(r);
        bool hit =
            isGrid ? (k == TILE_KIND_GRID && TileGridNum(r) == n)
                   : ((k == TILE_KIND_QST || k == TILE_KIND_QST_BOXES) && Tile_GetQstNum(&r) == n);
        if (hit) {
            *cursor = t;
            return t;
        }
    }
    *cursor = list->count + 1;
    return 0;
}

// ---- Compare ----

void Qst_EditCompareQst(QST_STORE* s, QST_EDIT_SET* set, int q, int different) {
    if (QErr_Enter(kSrcCompareQst)) return;
    QST_RCD* w = WorkQst(set);
    QST_RCD* r = Qst_Get(s, q);
    if (QErr_Exit(kSrcCompareQst)) return;
    if (!w || !r) return QErr_Report(kSrcCompareQst, MVERR_DATA);
    QST_EDIT_MARKS* m = &set->marks;
    // Report labels of two different questions count as different without a comparison; another
    // tile of the same question keeps the mark.
    if (different) {
        Edit_PropMaskClear(m, QST_ITEM_RPT_LABEL);
        LANG_TEXT_SET* t = w->rptLabel;
        Qst_TextSetFree(&t);
        w->rptLabel = nullptr;
    }
    if (!Qst_TextSetsEqual(w->text, r->text)) {
        Edit_PropMaskClear(m, QST_ITEM_TEXT);
        LANG_TEXT_SET* t = w->text;
        Qst_TextSetFree(&t);
        w->text = nullptr;
    }
    if (w->scale != r->scale) {
        Edit_PropMaskClear(m, QST_ITEM_SCALE);
        w->scale = 0;
    }
    // The working scale may just have become 0, in which case it no longer counts as multi-answer.
    // The maximum matters for multi-answer scales alone: limits 1 to 3 against 1 to 5 differ
    // there, but are equal on a single-answer scale.
    bool mw = IsMulti(s, w->scale), mr = IsMulti(s, r->scale);
    if (mw != mr || w->minAns != r->minAns || (mw && w->maxAns != r->maxAns)) {
        Edit_PropMaskClear(m, QST_ITEM_ANS_COUNTS);
        w->minAns = w->maxAns = 0;
    }
    // The multi-line option is compared just for long unique answers; for two other scales a
    // difference in the bit is ignored.
    bool lw = IsLongUnique(s, w->scale), lr = IsLongUnique(s, r->scale);
    if (lw != lr || (lw && (w->options & QST_OPT_MULTILINE) != (r->options & QST_OPT_MULTILINE)))
        Edit_PropMaskClear(m, QST_ITEM_MULTILINE);
    QErr_Exit(kSrcCompareQst);
}

// Compares two grids in the store, not the working copy, which Qst_EditPrepWork fills later. The
// caller passes the same first grid for the whole selection, and the cleared marks add up over the
// calls.
void Qst_EditCompareGrid(QST_STORE* s, QST_EDIT_SET* set, int first, int g, int different) {
    if (QErr_Enter(kSrcCompareGrid)) return;
    const GRID_RCD* a = Qst_GridSlot(s, first);
    const GRID_RCD* b = Qst_GridSlot(s, g);
    if (!set || !a || !b) return QErr_Report(kSrcCompareGrid, MVERR_DATA);
    QST_EDIT_MARKS* m = &set->marks;
    if (different) Edit_PropMaskClear(m, QST_ITEM_RPT_LABEL);
    if (a->rows != b->rows || !Grid_LabelSetsEqual(a->rowLabels, b->rowLabels) ||
        !Grid_MarkBitsEqual(a->rowMarks, b->rowMarks, a->rows) ||
        !Grid_LabelSetsEqual(a->rowRptLabels, b->rowRptLabels)) {
        // Content and layout lose their marks together, because a layout row by row cannot be
        // shared by grids whose rows differ.
        Edit_PropMaskClear(m, QST_ITEM_GRID_ROWS);
        Edit_PropMaskClear(m, QST_ITEM_ROW_LAYOUT);
    }
    bool cols = a->cols != b->cols || !Grid_LabelSetsEqual(a->colHeads, b->colHeads) ||
                !Grid_MarkBitsEqual(a->colMarks, b->colMarks, a->cols) ||
                !Grid_LabelSetsEqual(a->colRptLabels, b->colRptLabels);
    // The scales are compared when nothing else about the columns differs. The column counts are
    // equal by then, so c is a valid column of both grids.
    for (int c = 1; !cols && c <= a->cols; ++c)
        cols = Grid_GetColScaleNum(a, c) != Grid_GetColScaleNum(b, c);
    if (cols) {
        Edit_PropMaskClear(m, QST_ITEM_GRID_COLS);
        Edit_PropMaskClear(m, QST_ITEM_COL_LAYOUT);
    }
    QErr_Exit(kSrcCompareGrid);
}

// ---- End ----

void Qst_EditEnd(QST_STORE* s, QST_EDIT_SET** holder) {
    if (QErr_Enter(kSrcEnd)) return;
    if (!holder) return QErr_Report(kSrcEnd, MVERR_NULL_HOLDER);
    QST_EDIT_SET* set = *holder;
    if (set) {
        // What the work data points to goes first, while editKind and the block can still be read;
        // the block follows further down.
        if (set->editKind == QST_EDIT_KIND_GRID)
            Grid_FreeEditWork(WorkGrid(set));
        else if (set->editKind == QST_EDIT_KIND_QST)
            FreeQstWork(WorkQst(set));
        if (set->tile) {
            // A reference that does not own its sub-records points to records that belong
            // elsewhere, so they are left alone. The reference itself came from new and is
            // therefore deleted, unlike the sized blocks around it.
            if (set->tile->owned) Tile_FreeSubRcds(set->tile);
            delete set->tile;
            set->tile = nullptr;
        }
        set->work = QSho_Free(set->work);
        ScUtil()->ShoFree(holder);
    }
    *holder = nullptr;
    // The store keeps a second pointer to the open set, which would otherwise point to freed
    // memory.
    if (s) s->edit = nullptr;
    QErr_Exit(kSrcEnd);
}

// ---- Begin ----

int Qst_EditBegin(QST_STORE* s, QST_EDIT_SET** holder, int* mode, int callerFlag, int* newQst,
                  int kind, uint16_t* scopeFlags, TILE_PAIRS** pairs) {
    if (QErr_Enter(kSrcBegin)) return 0;
    if (!s) {
        QErr_Report(kSrcBegin, MVERR_NULL_OBJECT);
        return 0;
    }
    if (!mode) {
        QErr_Report(kSrcBegin, MVERR_NULL_ARG);
        s->edit = holder ? *holder : nullptr;
        return 0;
    }
    int active = Qst_ActiveDoc();
    TILE_LIST* list = Qst_DocBody(active);
    if (!active || !list || s->count > kQstMax) {
        QErr_Report(kSrcBegin, MVERR_DATA);
        s->edit = holder ? *holder : nullptr;
        return 0;
    }
    // The holder must be empty on entry, so that a set still open is not overwritten and lost.
    if (!holder || *holder || !scopeFlags || !pairs || (*mode != 1 && *mode != 2)) {
        QErr_Report(kSrcBegin, MVERR_RANGE);
        s->edit = holder ? *holder : nullptr;
        return 0;
    }
    bool insert = *mode == 1;
    QST_EDIT_SET* set = QSho_Alloc<QST_EDIT_SET>(int32_t(sizeof(QST_EDIT_SET)));
    if (!set) {
        QErr_Exit(kSrcBegin);
        return 0;
    }
    std::memset(static_cast<void*>(set), 0, sizeof *set);
    // Must follow the memset, which would wipe the member again.
    set->util.Initialize(ScUtil());
    set->objKind = KIND_QST;
    *holder = set;
    s->edit = set;
    auto fail = [&]() {
        QST_EDIT_SET* h = set;
        Qst_EditEnd(s, &h);
        *holder = nullptr;
        s->edit = nullptr;
        return 0;
    };

    int ek = kind;
    if (!insert) {
        int first = Tile_GetNthSel(list, 1, nullptr, nullptr);
        TILE_REF r{};
        if (first < 1 || !Tile_GetRef(list, &r, first, s) || !RefValid(r)) {
            QErr_Report(kSrcBegin, MVERR_DATA);
            return fail();
        }
        switch (RefKind(r)) {
        case TILE_KIND_GRID:
            ek = QST_EDIT_KIND_GRID;
            set->firstGrid = int16_t(TileGridNum(r));
            break;
        case TILE_KIND_INLINE:
            ek = QST_EDIT_KIND_TEXT;
            break;
        case TILE_KIND_QST:
        case TILE_KIND_QST_BOXES:
            ek = QST_EDIT_KIND_QST;
            break;
        default:
            QErr_Report(kSrcBegin, MVERR_RANGE);
            return fail();
        }
    } else if (kind < 0 || kind > 2) {
        QErr_Report(kSrcBegin, MVERR_RANGE);
        return fail();
    }
    set->editKind = int16_t(ek);

    if (ek == QST_EDIT_KIND_QST) {
        QST_RCD* w = QSho_Alloc<QST_RCD>(int32_t(sizeof(QST_RCD)));
        set->work = w;
        if (!w) return fail();
        Qst_Init(w);
        Qst_CheckUniqueId(s, w, nullptr, 0);
        if (QErr_Exit(kSrcBegin)) return fail();
        // The flag is required for questions alone; it reports whether a new question started from
        // defaults and not from a neighbour.
        if (!newQst) {
            QErr_Report(kSrcBegin, MVERR_NULL_ARG);
            return fail();
        }
        *newQst = 0;
    } else if (ek == QST_EDIT_KIND_GRID) {
        GRID_EDIT_WORK* w = QSho_Alloc<GRID_EDIT_WORK>(int32_t(sizeof(GRID_EDIT_WORK)));
        set->work = w;
        if (!w) return fail();
        Grid_InitEditWork(w);
    }
    // A tile reference holds 8-byte aligned pointers, so it is not kept in a
    // sized heap block.
    TILE_REF* tile = new TILE_REF{};
    tile->util.Initialize(ScUtil());
    set->tile = tile;
    if (callerFlag) set->flags |= QST_EDIT_CALLER;
    *scopeFlags = 0;
    // The mask starts filled, and the comparisons that follow take away the properties that
    // differ.
    Edit_PropMaskFill(&set->marks, 1);
    if (QErr_Exit(kSrcBegin)) return fail();

    if (insert) {
        set->flags |= QST_EDIT_INSERT;
        int p = 0;
        // Positions in the active document are used for question numbering just when it is the
        // current questionnaire. Otherwise p stays 0, the search below does not run and the number
        // falls to the end of the store.
        if (active == Qst_CurQstnr()) {
            int m = 0;
            p = Tile_GetNthSel(list, 1, &m, nullptr);
            if (m != 0 && p > 0) {
                set->flags |= QST_EDIT_AFTER_HANDLE;
                ++p;
            }
        }
        if (ek != QST_EDIT_KIND_TEXT) {
            // Marks the number of the question now at the insertion point. In a store of 20
            // questions, with an in-line graphic at that point and question 9 after it, 9 is
            // marked; with no question or grid following it is 21. A grid counts with its first
            // question.
            int num = s->count + 1;
            for (int t = p; t >= 1 && t <= list->count; ++t) {
                TILE_REF r{};
                if (!Tile_GetRef(list, &r, t, s) || !RefValid(r)) break;
                int k = RefKind(r);
                if (k == TILE_KIND_INLINE) continue;
                if (k == TILE_KIND_QST || k == TILE_KIND_QST_BOXES)
                    num = Tile_GetQstNum(&r);
                else if (k == TILE_KIND_GRID)
                    num = Grid_GetFirstQstNum(Qst_GridSlot(s, TileGridNum(r)));
                break;
            }
            if (num >= 1 && num <= kQstMax) Edit_MarkQst(&set->marks, num);
        }
        if (ek == QST_EDIT_KIND_TEXT) {
            Tile_NewRef(tile, TILE_KIND_INLINE, 1, nullptr, s);
        } else if (ek == QST_EDIT_KIND_GRID) {
            Tile_NewRef(tile, TILE_KIND_GRID, 1, nullptr, s);
            GRID_EDIT_WORK* w = WorkGrid(set);
            // A new grid starts with one row and one column. The work area is still zeroed here,
            // so both are initialised with keep 0.
            w->rowCount = 1;
            w->colCount = 1;
            Grid_InitEditRow(&w->rows[0], 0);
            Grid_InitEditCol(&w->cols[0], 0);
            w->rows[0].flags = (w->rows[0].flags & ~3u) | 1;
            w->cols[0].flags = (w->cols[0].flags & ~3u) | 1;
        } else {
            QST_RCD* w = WorkQst(set);
            int t = FindQstAbove(active);
            TILE_REF r{};
            // The neighbour serves as a model when both its tile and its question record can be
            // read; otherwise the new question starts from a default tile.
            bool valid = t > 0 && Tile_GetRef(list, &r, t, s) && RefValid(r) &&
                         (RefKind(r) == TILE_KIND_QST || RefKind(r) == TILE_KIND_QST_BOXES) &&
                         Qst_Get(s, Tile_GetQstNum(&r));
            if (valid) {
                // The default contents are freed before the copy overwrites their pointers.
                Qst_FreeMembers(w);
                Qst_CopyOut(s, w, Tile_GetQstNum(&r), 0);
                // Scale and settings are taken over from the neighbour, but its text and report
                // label are not.
                Qst_TextSetClear(w->text);
                Qst_TextSetClear(w->rptLabel);
                // The new question has no answers yet, so the answer column and the answer flags
                // of the copied question must not come along.
                w->ansCol = w->ansScale = 0;
                w->flags &= ~(QST_F_LABEL_FLAG | QST_F_ANS_MISFIT | QST_F_ANSWERED);
                set->flags |= QST_EDIT_FROM_TEMPLATE;
                Duplicate(&r, tile);
                // A model that is the first tile of the list or begins a page, column or section
                // has a distance from the top that fits that place alone, so the copy goes back to
                // automatic.
                if (t == 1 || Tile_GetNewPage(&r) || Tile_GetNewColumn(&r) ||
                    Tile_GetNewSection(&r))
                    Tile_SetDownFromTop(tile, TILE_AUTO);
                // The copied breaks are taken off; otherwise the new tile would begin another
                // page, column or section right after its model.
                Tile_SetNewPage(tile, 0);
                Tile_SetNewColumn(tile, 0);
                Tile_SetNewSection(tile, 0);
                Tile_SetSectionNum(tile, 0);
            } else {
                Tile_NewRef(tile, TILE_KIND_QST, 1, nullptr, s);
                *newQst = 1;
                // A new tile starts at level 1; in a document without
                // numbering at level 0 (stored as level + 1), no number.
                if (!AutoNumOn(active) && tile->qhead)
                    tile->qhead->flags2 =
                        uint16_t((tile->qhead->flags2 & ~(7u << 10)) | (1u << 10));
            }
        }
        if (QErr_Exit(kSrcBegin)) return fail();
    } else {
        int firstQ = 0;
        for (int i = 1; i <= list->selCount; ++i) {
            int t = Tile_GetNthSel(list, i, nullptr, nullptr);
            // The selected tiles come first in the pair list and in selection order.
            // Qst_EditPrepWork relies on it: the first pair in scope becomes the working tile.
            TilePairs_Add(s, pairs, active, t);
            TILE_REF r{};
            if (!Tile_GetRef(list, &r, t, s) || !RefValid(r)) {
                QErr_Report(kSrcBegin, MVERR_DATA);
                return fail();
            }
            int k = RefKind(r);
            // A selection must be of one kind. Question tiles with and without boxes go together.
            bool ok = ek == QST_EDIT_KIND_QST    ? (k == TILE_KIND_QST || k == TILE_KIND_QST_BOXES)
                      : ek == QST_EDIT_KIND_GRID ? k == TILE_KIND_GRID
                                                 : k == TILE_KIND_INLINE;
            if (!ok) {
                QErr_Report(kSrcBegin, MVERR_DATA);
                return fail();
            }
            if (ek == QST_EDIT_KIND_QST) {
                int q = Tile_GetQstNum(&r);
                Edit_MarkQst(&set->marks, q);
                if (i == 1) {
                    firstQ = q;
                    // The first question becomes the working copy, and the later ones are compared
                    // with it. Freeing comes first because the copy overwrites the pointers of the
                    // default question.
                    Qst_FreeMembers(WorkQst(set));
                    Qst_CopyOut(s, WorkQst(set), q, 0);
                } else {
                    Qst_EditCompareQst(s, set, q, q != firstQ);
                }
            } else if (ek == QST_EDIT_KIND_GRID) {
                int g = TileGridNum(r);
                // The same marks hold grid numbers when grids are edited, so the loops over the
                // marks have to be read by editKind.
                Edit_MarkQst(&set->marks, g);
                if (i > 1) Qst_EditCompareGrid(s, set, set->firstGrid, g, g != set->firstGrid);
            }
            if (QErr_Exit(kSrcBegin)) return fail();
        }
        if (ek != QST_EDIT_KIND_TEXT) {
            int docs = Qst_DocCount();
            // Looks up the other tiles that show the marked questions or grids. They are added to
            // the pairs, and the scope flags tell the caller whether the edit reaches beyond the
            // selection and whether it reaches another medium.
            for (int n = Edit_NextMarkedQst(&set->marks, 0); n > 0;
                 n = Edit_NextMarkedQst(&set->marks, n)) {
                for (int d = 1; d <= docs; ++d) {
                    if (!Qst_IsQstnrDoc(d) || (d == active && !Several())) continue;
                    int cursor = 0;
                    int t;
                    while ((t = Qst_EditNextTileOf(s, &cursor, n, ek == QST_EDIT_KIND_GRID, d))) {
                        // The selected tiles were listed above and would otherwise be handled
                        // twice.
                        if (d == active && PairListed(*pairs, d, t)) continue;
                        TilePairs_Add(s, pairs, d, t);
                        if (d != active || !Tile_IsSelected(list, t))
                            *scopeFlags |= QST_SCOPE_F_OUTSIDE;
                        if (d != active && !Qst_EditSameMedium(d, active))
                            *scopeFlags |= QST_SCOPE_F_MEDIUM;
                    }
                }
                if (QErr_Exit(kSrcBegin)) return fail();
            }
        }
    }
    // Keeps the mask as the comparison of the selection left it. Qst_EditPrepWork goes back to it,
    // so a change of scope does not inherit marks cleared for the previous one.
    Edit_PropMaskSave(&set->marks);
    s->edit = *holder;
    return 1;
}

// ---- Prepare ----

void Qst_EditPrepWork(QST_STORE* s, QST_EDIT_SET* set, int mode, int* docOut, int kind,
                      uint16_t scopeFlags, int scope, TILE_PAIRS* pairs) {
    if (docOut) *docOut = 0;
    if (QErr_Enter(kSrcPrep)) return;
    if (!s) return QErr_Report(kSrcPrep, MVERR_NULL_OBJECT);
    if (!docOut) return QErr_Report(kSrcPrep, MVERR_NULL_HOLDER);
    if (!set) return QErr_Report(kSrcPrep, MVERR_NULL_ARG);
    int active = Qst_ActiveDoc();
    TILE_LIST* list = Qst_DocBody(active);
    if (!active || !list || s->count > kQstMax || set->objKind != int32_t(KIND_QST))
        return QErr_Report(kSrcPrep, MVERR_DATA);
    if (kind < 0 || kind > 2 || (mode != 1 && mode != 2) || scope < 0 || scope > 2)
        return QErr_Report(kSrcPrep, MVERR_RANGE);
    bool grid = kind == QST_EDIT_KIND_GRID;
    TILE_REF refTile{};
    if (grid) {
        int first = Tile_GetNthSel(list, 1, nullptr, nullptr);
        if (first > 0) Tile_GetRef(list, &refTile, first, s);
    }
    bool edit = mode == 2 && kind != QST_EDIT_KIND_TEXT;
    QST_EDIT_MARKS* m = &set->marks;
    if (edit) {
        // The work tile is replaced by the first tile of the new scope below;
        // a scope that holds no tile keeps it as it was.
        Edit_PropMaskRestore(m);
        // Tiles outside the scope show the same questions or grids. Text, scale, rows and columns
        // belong to the shared item and would change there too, so their marks go and the edit is
        // confined to tile properties.
        if (scopeFlags != 0 && scope != 0) {
            set->flags |= QST_EDIT_TILES_ONLY;
            Edit_PropMaskClear(m, QST_ITEM_RPT_LABEL);
            if (grid) {
                Edit_PropMaskClear(m, QST_ITEM_GRID_ROWS);
                Edit_PropMaskClear(m, QST_ITEM_GRID_COLS);
                Edit_PropMaskClear(m, QST_ITEM_MULTILINE);
            } else {
                Edit_PropMaskClear(m, QST_ITEM_TEXT);
                Edit_PropMaskClear(m, QST_ITEM_SCALE);
                Edit_PropMaskClear(m, QST_ITEM_ANS_COUNTS);
            }
        } else {
            set->flags &= ~QST_EDIT_TILES_ONLY;
        }
    }
    // With scope 0 and tiles in documents of different media, no single document stands for the
    // edit.
    bool stayNull = mode == 2 && TilePairs_Count(pairs) > 1 && (scopeFlags & QST_SCOPE_F_MEDIUM) &&
                    scope == QST_SCOPE_ALL;
    if (!stayNull) *docOut = active;
    if (mode == 2) {
        std::vector<std::pair<int, int>> kept;
        int c = 0, d = 0, t = 0;
        while (TilePairs_Next(&c, pairs, &d, &t))
            if (InScope(scope, d, t, active)) kept.emplace_back(d, t);
        if (grid) {
            // Starts at the second pair because the first selected tile is the reference itself.
            // The loop ends early once both layout marks are gone, since there is nothing left to
            // lose.
            for (size_t i = 1; i < kept.size(); ++i) {
                if (!Edit_PropMaskTest(m, QST_ITEM_ROW_LAYOUT, 0) &&
                    !Edit_PropMaskTest(m, QST_ITEM_COL_LAYOUT, 0))
                    break;
                TILE_REF o{};
                if (Tile_GetRef(Qst_DocBody(kept[i].first), &o, kept[i].second, s))
                    Grid_CmpTileListsMask(&refTile, m, &o);
            }
            // Runs after the comparisons and reads the first selected grid tile into the working
            // rows and columns.
            if (RefValid(refTile)) QTile_FillGridWork(&refTile, WorkGrid(set));
        }
        for (size_t i = 0; i < kept.size(); ++i) {
            TILE_REF o{};
            if (!Tile_GetRef(Qst_DocBody(kept[i].first), &o, kept[i].second, s)) break;
            if (i == 0) {
                // A repeated call finds the previous working tile here; its own sub-records are
                // released before the copy replaces them.
                if (set->tile && set->tile->owned) Tile_FreeSubRcds(set->tile);
                Duplicate(&o, set->tile);
            } else {
                // The first tile in scope is the working tile, and later ones take away the marks
                // of properties in which they differ. Both document numbers are passed because the
                // tiles can stand in different documents.
                Tile_CompareProps(set->tile, m, &o, kept[0].first, kept[i].first);
            }
            if (QErr_Exit(kSrcPrep)) return;
        }
    }
    QErr_Exit(kSrcPrep);
}

// ---- Apply ----

void Qst_EditApplyToQst(QST_STORE* s, QST_EDIT_SET* set, int n) {
    if (QErr_Enter(kSrcApplyToQst)) return;
    QST_RCD* w = WorkQst(set);
    QST_RCD* q = Qst_Get(s, n);
    if (QErr_Exit(kSrcApplyToQst)) return;
    if (!w || !q) return QErr_Report(kSrcApplyToQst, MVERR_DATA);
    QST_EDIT_MARKS* m = &set->marks;
    if (Edit_PropMaskTest(m, QST_ITEM_RPT_LABEL, 0)) {
        LANG_TEXT_SET* t = q->rptLabel;
        // The copy may put another block in the place of the old one, so the pointer goes through
        // a local and is stored back.
        Qst_TextSetCopy(w->rptLabel, &t);
        q->rptLabel = t;
        // The flag belongs to the label and is taken over with it.
        q->flags = (q->flags & ~QST_F_LABEL_FLAG) | (w->flags & QST_F_LABEL_FLAG);
    }
    if (Edit_PropMaskTest(m, QST_ITEM_TEXT, 0)) {
        LANG_TEXT_SET* t = q->text;
        Qst_TextSetCopy(w->text, &t);
        q->text = t;
    }
    // Users of the question are marked just when the scale number really changes, and before it is
    // replaced.
    if (Edit_PropMaskTest(m, QST_ITEM_SCALE, 0) && q->scale != w->scale) {
        FormSel_MarkItemUsers(FormSel_ProjectList(), KIND_QST, n);
        q->scale = w->scale;
    }
    if (Edit_PropMaskTest(m, QST_ITEM_ANS_COUNTS, 0)) {
        q->minAns = w->minAns;
        // Tests the scale after a new one was stored above. Working limits of 1 and 4 give 1 and 4
        // on a multi-answer checkbox scale, and 1 and 0 on another one.
        q->maxAns = IsMulti(s, q->scale) ? w->maxAns : 0;
    }
    if (Edit_PropMaskTest(m, QST_ITEM_MULTILINE, 0))
        q->options = uint16_t((q->options & ~QST_OPT_MULTILINE) | (w->options & QST_OPT_MULTILINE));
    if (Proj_Get()) Proj_NotifyItemChanged(KIND_QST, n);
    QErr_Exit(kSrcApplyToQst);
}

void Qst_EditInsertElsewhere(QST_STORE* s, TILE_REF* tile, int flag, int a,
                             const QST_INSERT_RULES* rules) {
    if (QErr_Enter(kSrcElsewhere)) return;
    if (!tile || !rules) return QErr_Report(kSrcElsewhere, MVERR_NULL_ARG);
    // Choice 1 inserts in the other questionnaires and choice 2 in the current questionnaire
    // alone; another choice leaves the documents as they are.
    if (!rules->active || (rules->choice != 1 && rules->choice != 2)) return;
    int docs = Qst_DocCount();
    int master = Qst_CurQstnr();
    for (int d = 1; d <= docs; ++d) {
        if (d == a || !Qst_IsQstnrDoc(d)) continue;
        if (rules->choice == 2 && d != master) continue;
        TILE_LIST* list = Qst_DocBody(d);
        // A questionnaire that is full is passed over and the next one still gets its tile.
        if (!list || !MayAddTile(d)) continue;
        int count = list->count;
        // The end of the list is the fallback when neither neighbour is shown in this document.
        int pos = count + 1, found = 0;
        bool prevMatch = false;
        if (rules->atStart) {
            pos = 1;
        } else if (!rules->atEnd) {
            // Searches from the end and takes the first tile that shows either neighbour. With the
            // previous question at tile 3 and the next one at tile 8 the result is 8, in front of
            // the next question. Without the next question it is 4, right after the previous one.
            for (int t = count; t >= 1 && !found; --t) {
                TILE_REF r{};
                if (!Tile_GetRef(list, &r, t, s) || !RefValid(r)) continue;
                int k = RefKind(r);
                int q = (k == TILE_KIND_QST || k == TILE_KIND_QST_BOXES) ? Tile_GetQstNum(&r) : 0;
                int g = k == TILE_KIND_GRID ? TileGridNum(r) : 0;
                if ((rules->nextQst > 0 && q == rules->nextQst) ||
                    (rules->nextGrid > 0 && g == rules->nextGrid)) {
                    pos = found = t;
                } else if ((rules->prevQst > 0 && q == rules->prevQst) ||
                           (rules->prevGrid > 0 && g == rules->prevGrid)) {
                    found = t;
                    pos = t + 1;
                    prevMatch = true;
                }
            }
        }
        // A page is named just when in-line graphics lay between the insertion point and the
        // neighbour; otherwise it stays 0.
        int page = 0;
        if (found && Tile_IsPagedList(list, d)) {
            int matchCount = prevMatch ? rules->prevSkipped : rules->nextSkipped;
            int at = prevMatch && found < count ? found + 1 : found;
            if (matchCount >= 1) page = Tile_GetPageOf(list, at);
        }
        Tile_ClearSel(list, d);
        TILE_REF c{};
        // This document gets its own copy, as the same source tile is used again for the following
        // ones.
        Duplicate(tile, &c);
        if (QErr_Exit(kSrcElsewhere)) return;
        bool beside = false;
        if (pos == 1) {
            Tile_SetBeside(&c, 0);
        } else {
            TILE_REF prev{};
            // A tile can stand beside the one before it just when that one has a fixed width. At
            // the first position, or after a tile of automatic width, the setting is removed.
            bool setWidth =
                Tile_GetRef(list, &prev, pos - 1, s) && Tile_GetWidth(&prev) != TILE_AUTO;
            beside = setWidth && Tile_GetBeside(&c);
            if (!setWidth) Tile_SetBeside(&c, 0);
        }
        int k = RefKind(c);
        if (k == TILE_KIND_QST || k == TILE_KIND_QST_BOXES)
            QTile_FitQstTile(&c, d);
        else if (k == TILE_KIND_GRID)
            QTile_FitGridTile(&c, d);
        int at = Tile_Insert(list, &c, pos, page, Qst_DocPageGraphics(d), d, 0, 0);
        if (QErr_Exit(kSrcElsewhere)) {
            // After a failed insert the copy's sub-records are still this function's to free.
            if (c.owned) Tile_FreeSubRcds(&c);
            return;
        }
        // The insert reports the position the tile really got, and the breaks are moved relative
        // to that.
        if (at > 0) pos = at;
        if (!flag && !beside) MoveBreaksOnto(list, pos, d);
        if (QErr_Exit(kSrcElsewhere)) return;
    }
}

// Carries out the edit. In insert mode it adds the question or grid, puts its tile into the active
// document and then into the others by the rules. In edit mode it writes the marked properties to
// the items and then to the tiles in scope. A pos of 0 or less has the place worked out from the
// selection.
void Qst_EditApply(QST_STORE* s, QST_EDIT_SET* set, int scope, TILE_PAIRS* pairs,
                   const QST_INSERT_RULES* rules, int pos, int page) {
    if (QErr_Enter(kSrcApply)) return;
    int active = Qst_ActiveDoc();
    TILE_LIST* list = Qst_DocBody(active);
    if (!set || !rules) return QErr_Report(kSrcApply, MVERR_NULL_ARG);
    if (!s || set->objKind != int32_t(KIND_QST) || !active || !list)
        return QErr_Report(kSrcApply, MVERR_DATA);
    TILE_REF* tile = set->tile;
    if (set->flags & QST_EDIT_INSERT) {
        int m = 0;
        bool fromPage = false;
        if (pos <= 0) {
            int selPage = 0;
            int p = Tile_GetNthSel(list, 1, &m, &selPage);
            page = 0;
            // With neither a tile nor a page selected the new tile goes to the start, and m = 1
            // makes it the selected tile afterwards.
            if (p < 1 && selPage <= 0) {
                pos = 1;
                m = 1;
            } else if (p >= 1 && m != 0) {
                pos = p + 1;
                if (Tile_IsPagedList(list, active)) page = Tile_GetPageOf(list, p);
            } else if (p >= 1) {
                pos = p;
            } else {
                int pages = 0;
                PAGE_ENTRY* pl = Tile_DocPageList(active, &pages);
                pos = list->count + 1;
                if (pl && selPage <= pages)
                    pos = pl[selPage - 1].firstTile + pl[selPage - 1].tileCount;
                page = selPage;
                fromPage = true;
            }
            Tile_SetBeside(tile, m == 2);
        } else {
            m = 0;
        }
        // Both values are read before the question or grid is created, since that step may still
        // change the tile.
        bool autoWidth = Tile_GetWidth(tile) == TILE_AUTO;
        bool beside = Tile_GetBeside(tile) != 0;
        Tile_ClearSel(list, active);
        int k = RefKind(*tile);
        if (set->editKind == QST_EDIT_KIND_QST) {
            QST_RCD* w = WorkQst(set);
            int q = Qst_Add(s, w, set->insertPos);
            if (QErr_Exit(kSrcApply)) return;
            // The store owns the working question's blocks now.
            Qst_ClearRcdPtrs(w);
            // The number is known just after the question was added, so the tile gets it here,
            // before copies of it are inserted.
            SetTileQstNum(tile, q);
            if (tile->ans && (tile->ans->flags & 0x1F) == 7) tile->ans->flags &= ~uint16_t(1u << 5);
        } else if (set->editKind == QST_EDIT_KIND_GRID) {
            QTile_MakeGridFromWork(set);
            k = RefKind(*tile);
        }
        if (QErr_Exit(kSrcApply)) return;
        (void)k;
        TILE_REF ins{};
        // The list receives a copy, because the working tile is needed again for the other
        // questionnaires.
        Duplicate(tile, &ins);
        if (QErr_Exit(kSrcApply)) return;
        int at = Tile_Insert(list, &ins, pos, page, Qst_DocPageGraphics(active), active, 0, 0);
        if (QErr_Exit(kSrcApply)) {
            if (ins.owned) Tile_FreeSubRcds(&ins);
            return;
        }
        if (at > 0) pos = at;
        if (!(set->flags & QST_EDIT_AFTER_HANDLE) && !beside) MoveBreaksOnto(list, pos, active);
        Tile_ClearSel(list, active);
        // After an insert by handle or on a page the new tile itself is selected, ready for the
        // next one to follow it. Otherwise the tile behind it stays selected, so further inserts
        // line up in front of the same tile. Without a tile behind it the last one is selected.
        if (fromPage || (m != 0 && !(m == 2 && autoWidth))) {
            TILE_REF r{};
            if (Tile_GetRef(list, &r, pos, s)) Tile_SetGripBits(&r, m ? m : 1, 1);
            Tile_Select(list, pos, m ? m : 1, active);
        } else {
            Tile_Select(list, pos < list->count ? pos + 1 : list->count, 0, active);
        }
        if (QErr_Exit(kSrcApply)) return;
        if (rules->active)
            Qst_EditInsertElsewhere(s, tile, set->flags & QST_EDIT_AFTER_HANDLE, active, rules);
    } else {
        int k = RefKind(*tile);
        if (k == TILE_KIND_QST || k == TILE_KIND_QST_BOXES) {
            // In a tiles-only edit the questions are left alone, because tiles outside the scope
            // show them too.
            if (!(set->flags & QST_EDIT_TILES_ONLY))
                for (int n = Edit_NextMarkedQst(&set->marks, 0); n > 0;
                     n = Edit_NextMarkedQst(&set->marks, n)) {
                    Qst_EditApplyToQst(s, set, n);
                    if (QErr_Exit(kSrcApply)) return;
                }
        } else if (k == TILE_KIND_GRID) {
            for (int n = Edit_NextMarkedQst(&set->marks, 0); n > 0;
                 n = Edit_NextMarkedQst(&set->marks, n)) {
                QTile_ApplyGridWork(s, set, n);
                if (QErr_Exit(kSrcApply)) return;
            }
        }
        int c = 0, d = 0, t = 0;
        while (TilePairs_Next(&c, pairs, &d, &t)) {
            // Applies the same filter as Qst_EditPrepWork, so the tiles changed are those that
            // were compared. Pass the same scope to both.
            if (!InScope(scope, d, t, active)) continue;
            Tile_ApplyProps(tile, &set->marks, Qst_DocBody(d), t, d);
            if (QErr_Exit(kSrcApply)) return;
        }
    }
    Qst_OrderByCurQstnr();
    QErr_Exit(kSrcApply);
}

// ---- Box bit sets after a checkbox scale's boxes were renumbered ----

namespace {
// Renumbers the box bits of one tile. Tiles of another kind and tiles without a bit set are left
// as they are.
void RemapTileBits(TILE_REF* r, int oldCount, int newCount, const uint8_t* map) {
    if (!r || !RefValid(*r) || RefKind(*r) != TILE_KIND_QST_BOXES || !r->box || !r->box->boxBits2)
        return;
    // The bits are renumbered in a copy, so an error leaves the tile with its old block and not a
    // half-converted one.
    uint8_t* bits = QSho_Copy(r->box->boxBits2);
    Qst_RemapBoxBits(&bits, oldCount, newCount, map, 0);
    if (ScErr_Pending()) {
        QSho_Free(bits);
        return;
    }
    // The tile takes the new block.
    r->box->boxBits2 = QSho_Free(r->box->boxBits2);
    r->box->boxBits2 = bits;
}
} // namespace

// Call it after the scale has its new boxes, because the new count is read from the scale while
// the old one comes from the caller. The tiles of the questions using that scale are converted in
// the questionnaire documents.
void Qst_RemapTileBoxBits(QST_STORE* s, int scale, int oldCount, const uint8_t* map,
                          QST_EDIT_SET* edit) {
    constexpr uint16_t src = 0x030C;
    if (QErr_Enter(src) || !s) return;
    SCALE_RCD* sc = s->scales ? Scale_GetRecord(s->scales, scale) : nullptr;
    // A scale that is missing or no longer a checkbox scale has a box count of 0.
    int newCount = sc && Scale_Kind(sc) == SC_CHECKBOX ? Scale_GetBoxCount(sc) : 0;
    int docs = Qst_DocCount();
    for (int q = 1; q <= s->count; ++q) {
        QST_RCD* r = s->qsts ? s->qsts[q - 1].rcd : nullptr;
        if (!r || r->scale != scale) continue;
        for (int d = 1; d <= docs; ++d) {
            // Documents that are no questionnaires give a null list, which ends the tile loop
            // before its first step.
            TILE_LIST* list = Qst_IsQstnrDoc(d) ? Qst_DocBody(d) : nullptr;
            for (int t = 1; list && t <= list->count; ++t) {
                TILE_REF ref{};
                if (!Tile_GetRef(list, &ref, t, s) || Tile_GetQstNum(&ref) != q) continue;
                RemapTileBits(&ref, oldCount, newCount, map);
                if (QErr_Exit(src)) return;
            }
        }
    }
    // The tile of an open edit set is a copy outside the tile lists, so the loop above does not
    // reach it. Left with the old numbering, it would write outdated bits back when the edit is
    // applied.
    if (edit && edit->tile) RemapTileBits(edit->tile, oldCount, newCount, map);
    QErr_Exit(src);
}
