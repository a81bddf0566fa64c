// The object pickers of the dialogs: combo boxes that choose a question or
// question group, a text style, a form select, a banner, a rescale that fits
// an item's scale or a chart fill set, and the list of the distinct answers
// given to a question.
//
// Every combo filler clears the combo, adds its lead entries, then one entry
// per object in project order: a prefix with the object number ("Q%d: ",
// "G%d: ", "T%d: ", "F%d: ", "B%d: ", "R%d: ", "%d: ") and the object's
// name cut with "..." to Dlg_FitItemTextLen(count, 209) characters, the
// object number as item data. It selects the entry whose data equals the
// caller's choice, or else the first entry, whose data it writes back as the
// choice; with no objects and no lead entry it adds "None" and writes back
// the none value. A combo that refuses an entry stops the filling (0xD90B
// when it is out of space, else 0xD011); the entries added so far stay and
// the choice is written back all the same. A missing combo or variable is
// 0xD005. The result is 0 or the error code left on the stack.
#pragma once

#include "app/item_output.h"
#include "platform/ui/ui.h"

#include <cstdint>

struct TILE_LIST;

// What Dlg_FillItemRefCombo lists.
enum : int { DLG_REF_QSTS = 1, DLG_REF_GROUPS = 2 };

// Questions ("Q%d: " and the report label) and/or question groups (the
// group list's label, item data number | 0x2000); "<Pick One>" (0) first
// when pickOne is set and the choice is 0. "None" is 0x2000 when only
// groups are listed.
int Dlg_FillItemRefCombo(pui::Control* combo, ITEM_REF* ref, int content, int pickOne);
// Questions only; writes back the question when the choice names one in
// the list, else 0.
int Dlg_FillQstCombo(pui::Control* combo, uint16_t* qst);
// The project's text styles; without styles the list stays empty and the
// choice becomes 0.
int Dlg_FillTextStyleCombo(pui::Control* combo, int16_t* style);
// "All Forms" (0), "Report-On Value" (-1) when reportOn is set, then the
// form selects.
int Dlg_FillFormSelCombo(pui::Control* combo, int16_t* choice, int reportOn);
// "<Pick One>" (0) first when pickOne is set and the choice is 0.
int Dlg_FillBannerCombo(pui::Control* combo, int16_t* banner, int pickOne);
// "None" (0), then the rescales that fit the scale of the item (a
// question's, or a question group's shared one). Without such a scale, or
// when the chosen rescale does not fit it, the choice becomes 0.
int Dlg_FillRescaleCombo(pui::Control* combo, int16_t* rescale, ITEM_REF item);
// "Use Report's Set" (set 0) when reportSet is set, then "%d: " and each
// fill set's name (at most 100 characters), item data the set number. With
// the lead entry set n is entry n, without it entry n - 1 (and 0 becomes 1);
// a choice below 0 or above the count selects the first entry and becomes 0
// with the lead entry, 1 without. Reports nothing.
void Dlg_FillFillSetCombo(pui::Dialog* page, int comboId, int16_t* set, int reportSet);

// The scale number of the question, or the shared scale of the question
// group, that the reference names; 0 when there is none. Reports nothing.
int Qst_GetRefScale(ITEM_REF ref);
// That scale's record in the project's scale list, null when there is none.
struct SCALE_RCD;
const SCALE_RCD* Qst_GetRefScaleRcd(ITEM_REF ref);

// The distinct answers of question q over all forms, into exactly one of a
// cells tile list (one kind-16 tile per answer in column 1, selectable,
// movable, left aligned, numbered 1..n and inserted as tile n; written
// answers only) or a list box (written answers, numbers in the scale's
// number format, dates and times in its date/time format; each non-empty
// text once, entries already there counting). wordMode splits written
// answers into lowercased words. size1 must be 2 or more and size2 2 to 200.
// Returns 0, the collection's problem code unchanged, -1 when the list box
// is full, or an error code (0xD005 for an unfit request, the list then
// left as it was).
int Dlg_FillDistinctAnsList(int q, int wordMode, int size1, int size2, TILE_LIST* tiles,
                            pui::Control* list);
