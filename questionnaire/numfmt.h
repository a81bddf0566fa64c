// Number format words of numbers scales and the number reader of answers.
//
// Format word: bits 0-2 style (0 plain, 1 scientific, 2 currency, 3 percent
// sign, 4 thousands separators with negatives in parentheses, 7 general; 5
// and 6 invalid), bits 3-6 decimals, bits 7-13 currency entry (0 to 51),
// bits 14-15 kept unchanged.
#pragma once

#include <cstdint>

// The no-value marker of numbers answers: the float 3.500001e-38.
constexpr uint32_t kScNoValueBits = 0x013E8EE5u;
float Scale_NoValue();
bool Scale_IsNoValue(float v);

// One currency entry: flag byte (bit 0 the symbol follows the number), a
// zero byte, the symbol (Windows-1252) with its terminator.
struct SC_CURRENCY {
    uint8_t flags;
    uint8_t zero;
    char symbol[6];
};
constexpr int kScCurrencyCount = 52;
extern const SC_CURRENCY Scale_Currencies[kScCurrencyCount];

inline int Scale_NumFmtStyle(uint16_t w) {
    return w & 7;
}
inline int Scale_NumFmtDecimals(uint16_t w) {
    return (w >> 3) & 15;
}
inline int Scale_NumFmtCurrency(uint16_t w) {
    return (w >> 7) & 0x7F;
}

// out must hold at least 64 characters.
void Scale_FmtNumber(char* out, float value, uint16_t fmt);
void Scale_FmtNumSample(uint16_t fmt, char* out);
int Scale_ParseNumFmtText(uint16_t* fmt, const char* text);
float Scale_ParseNumber(const char* text);
int Scale_IsSameNumFmt(const uint16_t* a, const uint16_t* b);
