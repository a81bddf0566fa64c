// The note list of a figure: the numbers of up to 8 footnoted report labels
// whose notes are printed below the figure, one per byte, 0 ending the list.
#pragma once

#include <cstdint>

constexpr int kFigNoteSlots = 8;

// Enters report label n (1 to 42) into the list: 0 when it is there or was
// added, 50 (figure problem "Note length or number of entries") when all
// slots hold other labels.
int FigDraw_AddNoteLabel(uint8_t* notes, int n);

// The note text of a list: "* Note:" (the note part of report label 40),
// then for each listed label two blanks, its note part and a full stop.
// text holds size bytes; 0, or 50 when a label's note would not fit.
int FigDraw_BuildNote(const uint8_t* notes, char* text, int size);
