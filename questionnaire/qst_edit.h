// Edit sets: one insert or edit of a question tile, a grid tile or an
// in-line graphic (text) tile of the active questionnaire, from the moment
// its dialog opens until it is applied. Qst_EditBegin makes the set from the
// selection, Qst_EditPrepWork prepares the working copy for the dialog (again
// on every change of the editing scope), Qst_EditApply writes the result
// into the store and into every questionnaire that shows the edited
// questions or grids, and Qst_EditEnd frees the set.
#pragma once

#include <cstdint>

#include "appstate/dlg_helpers.h"
#include "questionnaire/qst_store.h"
#include "tiles/tile_ref.h"

constexpr int kGridEditMax = 250;

// Property items of the edit's mask that the question store uses.
enum : int {
    QST_ITEM_RPT_LABEL = 31,
    QST_ITEM_TEXT = 41,
    QST_ITEM_SCALE = 42,
    QST_ITEM_ANS_COUNTS = 43,
    QST_ITEM_MULTILINE = 51,
    QST_ITEM_GRID_ROWS = 53,
    QST_ITEM_ROW_LAYOUT = 54,
    QST_ITEM_GRID_COLS = 55,
    QST_ITEM_COL_LAYOUT = 56,
};

// QST_EDIT_SET flags.
enum : uint16_t {
    QST_EDIT_INSERT = 1u << 0,
    QST_EDIT_TILES_ONLY = 1u << 1, // question-level items are not applied
    QST_EDIT_FROM_TEMPLATE = 1u << 2,
    QST_EDIT_CALLER = 1u << 3,
    QST_EDIT_AFTER_HANDLE = 1u << 4, // the first selected tile was picked by a handle
};

// Scope flags returned by Qst_EditBegin and editing scopes of the dialogs.
enum : uint16_t {
    QST_SCOPE_F_OUTSIDE = 1u << 0, // a tile outside the selection shows an affected item
    QST_SCOPE_F_MEDIUM = 1u << 1,  // such a tile lies in a questionnaire of another medium
};
enum : int {
    QST_SCOPE_ALL = 0,
    QST_SCOPE_SELECTED = 1,
    QST_SCOPE_MEDIUM = 2,
};

// Edit kinds of an insert.
enum : int { QST_EDIT_KIND_QST = 0, QST_EDIT_KIND_TEXT = 1, QST_EDIT_KIND_GRID = 2 };

#pragma pack(push, 4)

struct QST_EDIT_SET {
    P_MORVELL_UTIL util;
    void* work;     // QST_RCD (question), GRID_EDIT_WORK (grid), null (text)
    TILE_REF* tile; // the new tile of an insert, the template tile of an edit
    int32_t objKind;
    uint16_t flags;
    int32_t insertPos; // store position of a new question; 0 appends
    int16_t firstGrid; // grid of the first selected tile of a grid edit
    int16_t editKind;  // QST_EDIT_KIND_* of the working record
    // Property mask (item n is bit n - 1), its saved copy and the affected
    // questions or grids (1..2000).
    QST_EDIT_MARKS marks;
};

struct GRID_EDIT_ROW {
    uint32_t flags; // bits 0-1 entry state, bit 7 the row's mark bit
    LANG_TEXT_SET* label;
    LANG_TEXT_SET* rptLabel;
    int16_t number; // -32767 none
    int16_t place;
    int16_t oldNum;
    int16_t newNum;
    int16_t heading;
};

struct GRID_EDIT_COL {
    uint32_t flags; // bits 0-1 entry state, bit 7 the column's mark bit
    LANG_TEXT_SET* heading;
    LANG_TEXT_SET* rptLabel;
    int16_t number; // -32767 none
    int16_t place;
    int16_t oldNum;
    int16_t newNum;
    int16_t headIndex;
    int16_t scale;
    ANS_AREA ans;
    QST_TAIL* tail;
    BOX_LAYOUT box;
    // Bits 0-1 the question flag bits 4-5, 2-9 minimum, 10-17 maximum answers.
    uint32_t ansFlags;
    QST_CLEAN_SLOTS* clean;
    uint8_t* expChoices;
    uint32_t forcedSumFlags; // bit 0 enabled
    float forcedSum;         // Grid_NoValue() none
};

struct GRID_EDIT_WORK {
    uint32_t flags; // the grid dialogs' own fields
    char* name;
    int16_t rowCount;
    GRID_EDIT_ROW rows[kGridEditMax];
    LANG_TEXT_SET* label;
    int16_t colCount;
    GRID_EDIT_COL cols[kGridEditMax];
    // The grid's row and column counts when the work area was loaded, and the
    // tile's automatic numbering level of its question rows.
    int16_t gridRows;
    int16_t gridCols;
    int16_t numLevel;
    int16_t trail1; // -1 at the start
    int16_t trail2;
};

// A sized block: a 16-bit count, then (document, tile) pairs of 16-bit
// numbers.
struct TILE_PAIRS {
    int16_t count;
    int16_t e[1];
};

// The insert-rules record that the insert-rules dialog fills before the
// apply.
struct QST_INSERT_RULES {
    int16_t active;
    int16_t doc;
    int16_t atStart;
    int16_t atEnd;
    int16_t nextQst;
    int16_t nextGrid;
    int16_t nextSkipped; // in-line graphic tiles passed to reach them
    int16_t prevQst;
    int16_t prevGrid;
    int16_t prevSkipped;
    int16_t choice; // 1 all other questionnaires, 2 the master only
};

#pragma pack(pop)

// The question the edit sets ask the user, installed by the dialogs above
// the model.
struct QST_EDIT_HOOKS {
    // Asks where else a new tile goes (the insert-elsewhere dialog 1404) over
    // the prepared rules: 1 with the user's choice in rules->choice, 0 when
    // cancelled. No default (Qst_AskInsertRules).
    int (*askInsertRules)(QST_INSERT_RULES* rules);
};
void Qst_SetEditHooks(const QST_EDIT_HOOKS* hooks); // copied; null clears
const QST_EDIT_HOOKS& Qst_EditHooks();

// ---- Insert rules ----
// The rules of a new question or grid tile of edit set `set` (mode 1
// insert, 5 copy) in questionnaire doc: its place among its neighbours,
// read from the document's selection (in-line graphics passed over and
// counted), and the choice the document list remembers. 1 when the user
// must choose (the project has several questionnaires and no choice is
// remembered), else 0.
int Qst_PrepInsertRules(const QST_EDIT_SET* set, int mode, int doc, QST_INSERT_RULES* rules);
// The choice the document list remembers (options bits 5-6: 0 none, 1-3).
int Qst_RememberedInsertChoice();
// The user's choice through the askInsertRules hook: 1 chosen, 0 cancelled,
// -1 when the hook is missing (the caller reports MVERR_NO_OPERATION once it
// has freed its edit set).
int Qst_AskInsertRules(QST_INSERT_RULES* rules);

// ---- Tile pairs ----
void TilePairs_Add(QST_STORE* s, TILE_PAIRS** holder, int doc, int tile);
int TilePairs_Next(int* cursor, const TILE_PAIRS* list, int* doc, int* tile);
int TilePairs_Count(const TILE_PAIRS* list);

// ---- Grid work area ----
void Grid_InitEditWork(GRID_EDIT_WORK* w);
void Grid_FreeEditWork(GRID_EDIT_WORK* w);
void Grid_InitEditRow(GRID_EDIT_ROW* r, int keep);
void Grid_FreeEditRow(GRID_EDIT_ROW* r);
void Grid_InitEditCol(GRID_EDIT_COL* c, int keep);
void Grid_FreeEditCol(GRID_EDIT_COL* c);
void Grid_EditColTakeQst(const QST_RCD* q, GRID_EDIT_COL* c);

// ---- The four steps ----
// mode 1 insert, 2 edit; kind (insert) QST_EDIT_KIND_*. Nonzero when the set
// was made; the store's current-edit-set pointer equals *holder afterwards.
int Qst_EditBegin(QST_STORE* s, QST_EDIT_SET** holder, int* mode, int callerFlag, int* newQst,
                  int kind, uint16_t* scopeFlags, TILE_PAIRS** pairs);
void Qst_EditPrepWork(QST_STORE* s, QST_EDIT_SET* set, int mode, int* docOut, int kind,
                      uint16_t scopeFlags, int scope, TILE_PAIRS* pairs);
void Qst_EditApply(QST_STORE* s, QST_EDIT_SET* set, int scope, TILE_PAIRS* pairs,
                   const QST_INSERT_RULES* rules, int pos, int page);
void Qst_EditEnd(QST_STORE* s, QST_EDIT_SET** holder);

// ---- Helpers of the steps ----
int Qst_EditNextTileOf(QST_STORE* s, int* cursor, int n, int isGrid, int doc);
void Qst_EditCompareQst(QST_STORE* s, QST_EDIT_SET* set, int q, int different);
void Qst_EditCompareGrid(QST_STORE* s, QST_EDIT_SET* set, int first, int g, int different);
void Qst_EditApplyToQst(QST_STORE* s, QST_EDIT_SET* set, int n);
void Qst_EditInsertElsewhere(QST_STORE* s, TILE_REF* tile, int flag, int doc,
                             const QST_INSERT_RULES* rules);
// Whether two documents are of the same medium (paper, web, disk/kiosk).
bool Qst_EditSameMedium(int a, int b);
