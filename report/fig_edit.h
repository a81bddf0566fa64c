// Figure edit sets: how the figure sheet and the report graphic dialog
// change a figure and its tile. The set (object kind 0x200000) holds a
// working FIGURE (none in a graphic edit) and a working tile reference; the
// pages change those, and the commit puts them into the active report
// document: a new figure tile with a new figure, or the changed figure and
// tile in place of the edited ones.
//
// While the sheet is open the user may switch the figure type any number of
// times: the caller keeps ten parked figures and tiles (entry type - 1), so
// that what was set for one type comes back, and the settings all types
// share follow the current figure.
//
// Calling order: Fig_BeginEdit; Fig_ChangeType as the type changes;
// Fig_CommitEdit on OK; Fig_EndEdit on every path, then the caller frees the
// parked figures and tiles (Fig_FreeTypeFigures, Fig_FreeTypeTiles).
#pragma once

#include <cstdint>

#include "questionnaire/qst_edit.h"
#include "report/figure.h"

constexpr int kFigEditTypes = 10;

enum : uint16_t {
    FIG_EDIT_NEW = 1u << 0,
    FIG_EDIT_OPTION = 1u << 3,
};

// *mode 1 a new figure (or graphic), 2 the selected tile. A graphic edit has
// no working figure; otherwise swapped must be given: it is set to 1 when
// the own banner's 2D crosstab item was put second for the sheet. Always 1;
// on failure the error is reported and the holder stays null.
int Fig_BeginEdit(FIG_LIST* list, QST_EDIT_SET** holder, const int* mode, int option, int graphic,
                  int* swapped);
// Switches the working figure and tile to type (1 to 10), parking the old
// ones in the caller's arrays. 0 on failure.
int Fig_ChangeType(FIG_LIST* list, QST_EDIT_SET* set, int type, FIGURE** figures, TILE_REF** tiles);
inline int Fig_ChangeEditType(FIG_LIST* list, QST_EDIT_SET* set, int type, FIGURE** figures,
                              TILE_REF** tiles) {
    return Fig_ChangeType(list, set, type, figures, tiles);
}
// Puts the set into the active report document. A new figure that cannot
// get its tile is taken out of the list again: the document stays as it was.
int Fig_CommitEdit(FIG_LIST* list, QST_EDIT_SET* set, int option);
// Stores the working figure into figure n.
int Fig_ApplyEdit(FIG_LIST* list, QST_EDIT_SET* set, int n, int option);
// Gives target the crosstab of source (a Table + Bar figure its 2D crosstab
// item beside a plain column).
int Fig_FixXtabBanner(FIG_LIST* list, const FIGURE* source, FIGURE* target, int option);
int Fig_EndEdit(FIG_LIST* list, QST_EDIT_SET** holder);
// The working figure of a set (null in a graphic edit).
inline FIGURE* Fig_EditFigure(const QST_EDIT_SET* set) {
    return set ? static_cast<FIGURE*>(set->work) : nullptr;
}
// Frees the ten parked figures and empties the entries.
void Fig_FreeTypeFigures(FIGURE** figures);
