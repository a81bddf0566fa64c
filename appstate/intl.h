// Units and international settings: the record of the user's number, date
// and time settings that each project keeps, and the conversions between a
// length in twips (1/1440 inch) and its text in inches or millimetres.
#pragma once

#include "util/morvell_util.h"

#include <cstdint>
#include <string>

// A length of -32767 twips means automatic ("auto"); typed lengths lie
// within -32000 to 32000 twips.
constexpr int INTL_AUTO = -32767;
constexpr int INTL_MAX_TWIPS = 32000;

// Bits of INTL_SETTINGS::numberWord and timeWord.
enum : uint16_t {
    INTL_INCHES = 0x0001, // clear: millimetres
    INTL_LEADING_ZERO = 0x8000,
    INTL_24_HOUR = 0x0001,
    INTL_HOUR_ZERO = 0x0002,
};

#pragma pack(push, 4)
// Kept in the document list of each project. The stored form is the 32-bit
// layout of 76 bytes: 0 utility holder, 4 list separator, 5 currency symbol,
// 6 thousands separator, 7 decimal separator, 8 number word, 10 short date
// (16), 26 long date (30), 56 time separator, 57 morning suffix (8),
// 65 afternoon suffix (8), 73 spare, 74 time word.
struct INTL_SETTINGS {
    P_MORVELL_UTIL util;
    char listSep;
    char currency;
    char thousandSep;
    char decimalSep;
    // Bit 0 inches, 1-2 currency format, 3-6 negative currency format,
    // 7-10 currency decimals, 11-14 number decimals, 15 leading zero.
    uint16_t numberWord;
    char shortDate[16];
    char longDate[30];
    char timeSep;
    char amSuffix[8];
    char pmSuffix[8];
    uint16_t timeWord; // bit 0 24-hour clock, bit 1 leading zero in hours
};
#pragma pack(pop)

// The user's locale as the desktop reports it, the source of a new project's
// settings. Each text empty means "as the defaults have it".
struct INTL_LOCALE {
    bool metric = false; // the measurement system
    char decimal = '.';  // the decimal character
    enum DateOrder { MDY, DMY, YMD } dateOrder = MDY;
};

// The running user's locale (LC_MEASUREMENT, LC_NUMERIC, LC_TIME).
INTL_LOCALE Intl_UserLocale();

// Clears the record, binds it to the program's utility object and fills it
// from the locale; the user's own locale when none is given.
void Intl_LoadSettings(INTL_SETTINGS* s, const INTL_LOCALE* locale = nullptr);

// The text of a length: "auto", or inches with up to three decimals or
// millimetres with one, trailing zeros dropped, in the settings' decimal
// character. out holds at least 32 characters.
void Intl_FmtTwips(const INTL_SETTINGS* s, char* out, int twips);

// 0 for a good value (or "auto"/empty where automatic is allowed, giving
// -32767), 1 for an empty or "auto" text where it is not, 2 for a value
// outside -32000 to 32000 twips; the output is -32767 unless 0 is answered
// for a number.
int Intl_ParseTwips(const INTL_SETTINGS* s, const char* text, int* twips, int autoOk);

// A figure as the user reads it, with places decimals (0 to 15): the value's
// decimal of 15 significant digits, which is what a count, percent or mean
// computed in double stands for, rounded half away from zero at the last
// place shown (10,159 of 20,000 as a percent at two places is "50.80", not
// the "50.79" of its nearest binary neighbour). A value that rounds to zero
// shows no sign; infinities and not-a-number show as printf gives them.
// out holds at least size characters.
void Intl_FmtFixed(char* out, size_t size, double v, int places);
std::string Intl_FixedText(double v, int places);

// The settings that the dialogs use: those of the open project when the
// document list has installed them, else the user's own.
void Intl_SetCurrent(const INTL_SETTINGS* s);
const INTL_SETTINGS* Intl_Current();
