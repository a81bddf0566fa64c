// Disk/kiosk collection settings of a screen questionnaire: the run-time
// frame, its nine buttons, colours, popup notices, touchscreen buttons,
// progress indicator and per-question flags.
//
// KIOSK_SETTINGS, 216 bytes in the file (little-endian; pointers are 4 zero
// bytes): 0 utility, 4 flag word A, 8 flag word B, 12 old background colour,
// 16 frame colour, 20/22 frame width and height, 24 four values, 32, 36
// button texts, 40 button row [20 x 16-bit], 80 run-time, 84 label style,
// 88 label and popup texts, 92 further texts, 96-114 16-bit values (110 old
// comments question, 112 Record button, 114 question count), 116/120
// per-question texts, 124 per-question flags, 128 break count, 132 breaks,
// 136 run-time, 140 page table, 144, 146 button size, 148 button gap,
// 152 touchscreen colours [5], 172 frame-button colours [3], 184 run-time,
// 188 dialog colours [4], 204 progress colours [3].
// Written as the record block, then the blocks at 36, 88, 92, 116, 120, 124.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tiles/txsty.h"
#include "util/morvell_util.h"
#include "util/packedstr.h"

enum : size_t {
    KIOSK_SETTINGS_SIZE = 216,
    KIOSK_SETTINGS_SIZE_140 = 140,
    KIOSK_SETTINGS_SIZE_120 = 120,
    KIOSK_BUTTON_TEXTS = 18,
    KIOSK_BUTTON_ROW = 22,
};

enum : uint32_t {
    KIOSK_B_REBUILD = 1u << 0,
    KIOSK_B_LAID_OUT = 1u << 2,
    KIOSK_B_HELP_INACTIVE = 1u << 3,
    KIOSK_B_NO_COMMENT = 1u << 7,
};

// Heap blocks are 4-byte aligned: records are packed to 4, and their pointer
// fields are passed by value, never by address.
#pragma pack(push, 4)
// The bits of a question's flag word (questionFlags) a file keeps; the others
// are run-time.
constexpr uint16_t KIOSK_QST_FLAGS_STORED = 0x07;

struct KIOSK_SETTINGS {
    MORVELL_UTIL* util;
    uint32_t flagsA;
    uint32_t flagsB;
    uint32_t oldBackground;
    uint32_t frameColour;
    int16_t frameWidth;
    int16_t frameHeight;
    int16_t value24[4];
    int16_t value32;
    uint16_t spare34;
    PACKEDSTR* buttons;
    int16_t buttonRow[20];
    void* runtime80; // the kiosk screen list (render/screen_geom.h)
    int16_t labelStyle;
    uint16_t spare86;
    PACKEDSTR* texts;
    PACKEDSTR* moreTexts;
    // 96 to 114: 96, 98, 100, 102, 104, 106, 108, comments question (110),
    // Record button (112), question count (114).
    int16_t value96[7];
    int16_t commentsQuestion;
    int16_t recordActive;
    int16_t questionCount;
    PACKEDSTR* questionTexts1;
    PACKEDSTR* questionTexts2;
    uint16_t* questionFlags; // sized heap block, one word per question
    int16_t breakCount;
    uint16_t spare130;
    void* breaks;
    uint32_t runtime136;
    void* pageTable;
    int16_t value144;
    int16_t buttonSize;
    int16_t buttonGap;
    uint16_t spare150;
    uint32_t touchColours[5];
    uint32_t frameButtonColours[3];
    uint32_t runtime184;
    uint32_t dialogColours[4];
    uint32_t progressColours[3];
    // ---- run-time, never stored: the printed-page split of the screens
    // (render/screen_geom.h), its printed-page count and print scale ----
    void* printSplit;
    int32_t printedPages;
    float printScale;
};

#pragma pack(pop)

void Kiosk_Encode(const KIOSK_SETTINGS& k, uint8_t* out);
void Kiosk_Decode(const uint8_t* in, KIOSK_SETTINGS& k);
// The record's layout, as the layout listing keeps it.
std::string Kiosk_Layouts();

// A new record's per-question settings are sized for the project's questions.
int Kiosk_NewSettings(KIOSK_SETTINGS** out, int defaults);
int Kiosk_InitSettings(KIOSK_SETTINGS* k);
int Kiosk_DefaultButtons(KIOSK_SETTINGS* k);
// Entry 0-17 of the default frame-button texts ("" outside).
const char* Kiosk_DefaultButtonText(int entry);
// 18 rows of rowWidth bytes each, caption and description of each button.
int Kiosk_SetButtonTexts(KIOSK_SETTINGS* k, const char* table, int rowWidth);
int Kiosk_FreeSettings(KIOSK_SETTINGS** holder);
int Kiosk_DetachSettings(KIOSK_SETTINGS* k);
// A new record with copies of every owned block (run-time blocks are not
// copied).
int Kiosk_CopySettings(KIOSK_SETTINGS** out, const KIOSK_SETTINGS* src);

// What reading needs of, and gives to, the questionnaire and its document.
struct KIOSK_READ_LINK {
    int questionCount;    // in: questions in the store
    int commentsQuestion; // in/out: the store's comments question, 0 none
    // out, for files before revision 3004: the background moved into the
    // document (kind and colour) and its picture number reset.
    int setBackground;
    int backgroundKind;
    uint32_t backgroundColour;
};

// A null record is a block of length 0. File codes (3 for a wrong size).
int Kiosk_WriteSettings(const KIOSK_SETTINGS* k, TILE_RCDIO& io, uint32_t* checksum);
int Kiosk_ReadSettings(KIOSK_SETTINGS** holder, TILE_RCDIO& io, KIOSK_READ_LINK* link,
                       uint32_t* checksum);
