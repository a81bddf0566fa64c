// The language table and the text and label sets in the project file and in
// the program's private clipboard format, with the plain-text form.
//
// Table section: one 112-byte sized record (0 reserved, 4 language count,
//   6 slot count, 8 added slot, 10 source slot, 12 clipboard text slot,
//   14 pasted language count, all i16; 16 paste map, 16 bytes; 32 language
//   number of slots 0-15, 16 bytes; 48 sixteen 4-byte name places, zero),
//   sixteen blocks with the slot names (empty for none), then the checksum
//   of the section.
// A set inside an owner's record: a 1-byte sized record (1 present, 0 none),
//   then one block per language: the string and its zero (text sets) or the
//   PACKEDSTR (label sets); an empty block for none. No checksum of its own.
// Clipboard, private format: the language header is a tagged item (tag 4096,
//   the language count as its value, no payload) followed by the name of
//   every slot in use with its zero; a text set is a presence byte and the
//   text of every slot in use with its zero; a label set a presence byte and
//   one block (i32 length and bytes) per slot in use.
#pragma once

#include <cstdint>
#include <string>

#include "questionnaire/languages.h"

class TILE_RCDIO;

constexpr int kLangTableRcdSize = 112;
constexpr uint32_t kClipTagLanguages = 4096;

// The table image; pointer places are written as zeros.
void Lang_EncodeTable(const LANG_TABLE& t, uint8_t* out);
// The table's layout, as the layout listing keeps it.
std::string Lang_FileLayouts();

// File results: 0, 3 for a record of the wrong length, a malformed block or
// a checksum mismatch, or the record file's own result.
int Lang_WriteTable(const LANG_TABLE* table, TILE_RCDIO& io);
int Lang_ReadTable(TILE_RCDIO& io, LANG_TABLE** out);
int Lang_WriteTextSet(const LANG_TEXT_SET* set, TILE_RCDIO& io, uint32_t* checksum);
int Lang_ReadTextSet(TILE_RCDIO& io, LANG_TEXT_SET** out, uint32_t* checksum);
int Lang_WriteLabelSet(const LANG_LABEL_SET* set, TILE_RCDIO& io, uint32_t* checksum);
int Lang_ReadLabelSet(TILE_RCDIO& io, LANG_LABEL_SET** out, uint32_t* checksum);

// True when size bytes hold a well-formed PACKEDSTR: the bytes used lie
// inside the block and every offset names a string that ends inside them.
bool Lang_IsPackedStrOk(const void* bytes, int32_t size);

// ---- Clipboard ----
// The program's private clipboard format (the full one registered at
// start-up); clipboard format 1 is plain text.
uint32_t Lang_ClipFormat();
constexpr uint32_t kClipFormatText = 1;

// Tagged items: Clip_WriteTagged and Clip_ReadTagged (tiles/tile_clip.h).

// Readers take the end of the data. They return 1 when the item was read
// and 0 when it was refused; a refused item changes nothing and leaves the
// cursor where it was.
int Lang_SizeClipTable(const LANG_TABLE* table, uint32_t format);
void Lang_ToClipTable(const LANG_TABLE* table, uint32_t format, uint8_t** cursor);
int Lang_FromClipTable(LANG_TABLE* table, uint32_t format, const uint8_t** cursor,
                       const uint8_t* end);

int Lang_SizeClipText(const LANG_TABLE* table, uint32_t format, const LANG_TEXT_SET* set);
void Lang_ToClipText(const LANG_TABLE* table, uint32_t format, uint8_t** cursor,
                     const LANG_TEXT_SET* set);
int Lang_FromClipText(const LANG_TABLE* table, uint32_t format, const uint8_t** cursor,
                      const uint8_t* end, LANG_TEXT_SET** out, int maxLen);

int Lang_SizeClipLabels(const LANG_TABLE* table, uint32_t format, const LANG_LABEL_SET* set);
void Lang_ToClipLabels(const LANG_TABLE* table, uint32_t format, uint8_t** cursor,
                       const LANG_LABEL_SET* set);
int Lang_FromClipLabels(const LANG_TABLE* table, uint32_t format, const uint8_t** cursor,
                        const uint8_t* end, LANG_LABEL_SET** out);
