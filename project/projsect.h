// The sections of the managers that are not part of the program yet, in
// their empty form. Each later manager replaces its entry with its own
// section reader and writer. A reader accepts the empty form and refuses a
// section that holds data with 3 (the body reader turns it into the
// section's damaged-section code). The answers are read by the answer
// database; until its writer exists they are written in the empty form, and
// a project whose database holds forms is not saved.
//
// Empty forms (sized records with their 16-bit length, blocks with their
// 4-byte length, then the section's 4-byte checksum over both):
//   answers: the 20-byte database record (F = N = Q = 0), the slot index
//     record (one entry, -1) and the closing field descriptor of 16 bytes
//     whose column offset is the position right after it
#pragma once

#include "project/projfile_hdr.h"

class TILE_RCDIO;

// Whether the section is one of the empty forms above.
bool ProjSect_IsEmptyForm(ProjSection s);
int ProjSect_WriteEmpty(ProjSection s, TILE_RCDIO& io, int64_t position);
int ProjSect_ReadEmpty(ProjSection s, TILE_RCDIO& io);
