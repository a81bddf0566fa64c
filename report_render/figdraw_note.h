// The note list of a figure: the numbers of up to 8 footnoted report labels
// whose notes are printed below the figure, one per byte, 0 ending the list.
#pragma once

#include <cstdint>

constexpr int kFigNoteSlots = 8;

// Enters report label n (1 to 42) into the list: 0 when it is there or was
// added, 50 (figure problem "Note length or number of entries") when all
// slots hold other labels.
int FigDraw_AddNoteLabel(uint8_t* notes, int n);
