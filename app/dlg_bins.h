// The binning and sorting controls that the figure pages and the banner
// item dialog share: how the answers of an item's question or question group
// become categories (the scale's own positions, a rescale, automatic coding
// from the distinct answers, number bins of a width, date or time bins),
// and in which order the categories are listed, with small counts gathered
// into "Others". The helpers show, enable, check and read the controls from
// the item's ITEM_OUTPUT and rescale number; they report nothing to the
// error-status stack.
#pragma once

#include "app/item_output.h"
#include "platform/ui/ui.h"

#include <cstdint>

// The binning controls of one dialog. An id of 0 is a control the dialog
// does not have (the banner item dialog has no labels over the date and
// time radios).
struct BIN_CTRL_IDS {
    int none;              // "None"
    int rescale;           // "Rescale"
    int autoCode;          // "Autopostcoded" (a figure page words it otherwise)
    int numBins;           // "Number Bins of Width:"
    int date[5];           // "Days" .. "Years": bins -1 to -5
    int time[6];           // "1 Hour" .. "12 Hours": bins -10 to -15
    int rescaleButtons[3]; // new, edit, copy rescale
    int rescaleCombo;
    int width; // the width edit
    int dateLabel;
    int timeLabel;
};

// The sort controls: "Sorting:", the sort combo, "Move counts at or under"
// (or "Lump counts at or under"), the threshold edit and "into Others" (or
// "as Others").
struct SORT_CTRL_IDS {
    int label;
    int combo;
    int countLabel;
    int count;
    int othersLabel;
};

// The banner item dialog's controls.
constexpr BIN_CTRL_IDS BNITEM_BIN_IDS = {3999,
                                         4000,
                                         4002,
                                         4003,
                                         {4005, 4006, 4007, 4008, 4009},
                                         {4010, 4011, 4012, 4013, 4014, 4015},
                                         {3971, 3972, 3973},
                                         4001,
                                         4004,
                                         0,
                                         0};
constexpr SORT_CTRL_IDS BNITEM_SORT_IDS = {4018, 4019, 4020, 4021, 4022};

// Shows, enables and checks the binning controls for the item. Without an
// item every control of the set is hidden. firstTime (the dialog's
// initialisation) also shows and checks the radios from the record; every
// call fills the rescale combo while "Rescale" is checked and takes the
// checked radio into the record (the bin, options bit 0, the rescale).
// figType is the figure's type (1 and 2 keep "None" offered beside
// automatic coding); noBinning leaves the item without bins, sorting and
// automatic coding.
void Dlg_UpdateBinControls(pui::Dialog* dlg, int firstTime, int figType, int noBinning,
                           const ITEM_REF* ref, int16_t* rescale, ITEM_OUTPUT* out,
                           const BIN_CTRL_IDS& ids);

// Reads the number-bin width into *bin when its radio is checked. Null when
// accepted (or not checked), else the message for the dialog to show.
const char* Dlg_ReadBinWidth(pui::Dialog* dlg, int numBinsId, int widthId, float* bin);

// A binning radio clicked: ticks it alone among the set's radios and takes
// its choice into the record: no rescale unless "Rescale", the bin (1.0 for
// number bins, the code of a date or time radio, else 0) and options bit 0
// (clear only for automatic coding). False when id is none of the radios.
bool Dlg_OnBinChoice(pui::Dialog* dlg, const BIN_CTRL_IDS& ids, int id, int16_t* rescale,
                     ITEM_OUTPUT* out);

// At OK: reads the number-bin width when its radio is checked and fits the
// bin and the sorting to what the item's categories allow. Null when
// accepted, else the message for the dialog to show.
const char* Dlg_ReadBinControls(pui::Dialog* dlg, const ITEM_REF* ref, const int16_t* rescale,
                                ITEM_OUTPUT* out, int numBinsId, int widthId);

// Fills the sort combo for the item (sortWord is ItemOutput_SortWord) and
// enables the sort controls; naFlag shows a question group as "n/a",
// crosstab makes the item unsortable, noThreshold keeps the threshold edit
// off. *thresholdsAllowed (when given) receives whether the threshold may
// be used. Answers whether the item can be sorted.
int Dlg_FillSortCombo(pui::Dialog* dlg, const SORT_CTRL_IDS& ids, int naFlag, int crosstab,
                      int noThreshold, ITEM_REF ref, int rescale, float bin, uint32_t sortWord,
                      int* thresholdsAllowed);

// Takes the sort combo's new choice into the record, with the threshold
// that goes with it.
void Dlg_OnSortChoice(pui::Dialog* dlg, int comboId, int countId, ITEM_OUTPUT* out,
                      int thresholdsAllowed);

// At OK: reads the threshold when its edit is in use. 1 when accepted; 0
// after showing "Other threshold must be between 0 and 32767".
int Dlg_ReadSortCount(pui::Dialog* dlg, int countId, ITEM_OUTPUT* out);

