// The box editing list of the checkbox scale dialog: a working copy of a
// checkbox scale's boxes that the dialog adds to, deletes from and reorders,
// then applies to the scale. Applying rebuilds the labels of every language,
// the cannot-answer bits, the set values and the legends, and records how
// the boxes were renumbered so that collected answers can follow them.
#pragma once

#include <cstdint>

#include "questionnaire/scale.h"

// Header flags: bits 0-4 as in SC_BOXES (multi-answer, value order, first
// best, Other box); bit 5 the scale keeps no legends.
constexpr uint16_t kBoxEditNoLegends = 0x20;
constexpr uint16_t kBoxEntryNoAnswer = 0x2;
// The old-to-new map: one i16 per box number 0 to 250.
constexpr int kBoxMapEntries = kScMaxBoxes + 1;

#pragma pack(push, 4)
struct BOX_EDIT_ENTRY {
    P_MORVELL_UTIL mu;
    LANG_TEXT_SET* labels; // the box label in every language
    float value;           // statistical value; the no-value marker when none
    char legend[2];
    uint8_t reserved;
    uint8_t oldPos; // position before the edits the scale's map records; 0 new box
    int16_t boxNum; // number when the list was made; 0 for an added box
    uint16_t flags; // kBoxEntryNoAnswer
};

struct BOX_EDIT_LIST {
    P_MORVELL_UTIL mu;
    uint16_t flags;
    int16_t count;     // entries in use
    int16_t countMade; // the scale's box count when the list was made
    BOX_EDIT_ENTRY entries[kScMaxBoxes];
};
#pragma pack(pop)

// Starts the scale's position counts when it has no renumbering map yet.
void Scale_MakeBoxEditList(SCALE_RCD* s, BOX_EDIT_LIST** out);
void Scale_InitBoxEntry(BOX_EDIT_ENTRY* e);
void Scale_FreeBoxEntry(BOX_EDIT_ENTRY* e);
void Scale_FreeBoxEditList(BOX_EDIT_LIST** list);
// The old-to-new map (kBoxMapEntries i16, entry b the new number of the box
// that had number b, 0 deleted) is made only when boxes moved; the caller
// frees it.
void Scale_ApplyBoxEdits(SCALE_RCD* s, BOX_EDIT_LIST* list, int16_t** oldToNew);
