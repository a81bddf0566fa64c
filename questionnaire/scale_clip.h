// One scale of the scale list in clipboard data: the program's private
// format, which carries the whole scale with its texts in every language,
// and plain text (format 1), a one-line picture of the answer boxes.
//
// Private form (little-endian): a tagged item (tag 8, the scale's number in
// its list as the value, the 96-byte record image as payload; 0 and 96 zero
// bytes for no scale), then for a scale: the name and its zero; by kind the
// pattern and its zero (written, numbers, dates and times), the end-label
// set (rating), the 32-byte sub-record image as a block, the box-label set
// and the cannot-answer, set-value and legend blocks (checkboxes), or the
// rank-label set and the rank value and legend blocks (forced rank); the
// mappings block (length 0 for none); the n/a label and its zero. Blocks are
// an i32 length and the bytes; label sets take their language form
// (lang_file.h), mapped by the language header that precedes the items.
#pragma once

#include <cstdint>

#include "questionnaire/scale_list.h"

namespace pui {
class Wnd;
}

constexpr uint32_t kClipTagScale = 8;

int Scale_SizeClip(const SCALE_LIST* list, uint32_t format, int n);
void Scale_ToClip(const SCALE_LIST* list, uint32_t format, uint8_t** cursor, int n);
// Reads the scale item at the cursor (never past end) and, by mode, finds
// or adds it: 1 the number of an identical scale, or the added one; 2 always
// added, as "Copy of " and the name next to an identical scale; 3 the number
// of an identical scale or -1, nothing added. 0 for no scale or an undefined
// one, -2 when the item is not a scale (cursor unchanged), -1 when the object
// limit refused or the item was malformed (0xD011; nothing changes).
int Scale_FromClip(SCALE_LIST* list, uint32_t format, const uint8_t** cursor, const uint8_t* end,
                   int position, int mode, pui::Wnd* window);

// The mappings part: the block, then each defined entry's name and list.
int Scale_SizeClipMaps(const void* maps);
void Scale_ToClipMaps(uint8_t** cursor, const void* maps);
int Scale_FromClipMaps(const uint8_t** cursor, const uint8_t* end, void** maps);

// The platform clipboard: the private data (the language header, then the
// scale item) and the plain text of scale n. 1 when the clipboard took it.
int Scale_CopyToClipboard(const SCALE_LIST* list, int n);
// Pastes the scale of the clipboard's private data into the list (result as
// Scale_FromClip; -2 when the clipboard holds no private data).
int Scale_PasteFromClipboard(SCALE_LIST* list, int position, int mode, pui::Wnd* window);
