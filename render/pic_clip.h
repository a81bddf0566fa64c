// Pictures on the clipboard. In the program's full private format a
// picture travels as a tagged item (tag 0x100000, the picture's number, its
// 36-byte record), the file name as a zero-terminated string (empty when it
// has none) and, unless linked, an i32 length and the packed DIB. A packed
// DIB (CF_DIB) can be taken too.
#pragma once

#include <cstdint>

#include "project/picture.h"

// Modes of Pic_FromClip.
enum : int { PIC_CLIP_REUSE = 1, PIC_CLIP_ADD = 2, PIC_CLIP_LOOKUP = 3 };

int Pic_SizeClip(PIC_LIST* list, uint32_t format, int n);
void Pic_ToClip(PIC_LIST* list, uint32_t format, uint8_t** cursor, int n);
// The picture's number in the list, -1 (lookup, none equal) or -2 (no
// picture item at the cursor, or a malformed one: nothing changes). A
// picture that was no picture when copied reads as 0.
int Pic_FromClip(PIC_LIST* list, uint32_t format, const uint8_t** cursor, const uint8_t* end,
                 int mode);
// A packed DIB of the system clipboard into the picture: 1 when taken.
int Pic_PasteClip(PICTURE* p);

// Installs the picture services of the tile clipboard, the web themes and
// the survey data file writer.
void Pic_InstallHooks();
