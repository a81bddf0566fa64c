// New content made from existing questions and grids: a grid tile of a
// copied page given its own grid (a copy of the grid whose cells hold new
// copies of its questions), and the untranslated texts of one language slot
// filled from another, for a question or for a grid with all its questions.
#pragma once

struct QST_STORE;
struct TILE_REF;

// Gives the grid tile a new grid: "Copy of " and the old name, cells holding
// new questions appended to the store column by column. 0xD003 without a
// store, 0xD005 when the reference is not a valid grid tile of a grid in use.
void Grid_CopyForTile(QST_STORE* s, TILE_REF* ref);
// Fills the target slot of question n's report label, question text and
// scale labels from the source slot wherever the target is untranslated and
// the source is not. 0xD001 when n names no question.
void Qst_FillUnsetLang(QST_STORE* s, int n, int target, int source);
// The same for grid n's labels and all its questions (cells column by
// column, then the extra question). 0xD001 when n names no grid slot.
void Grid_FillUnsetLang(QST_STORE* s, int n, int target, int source);
