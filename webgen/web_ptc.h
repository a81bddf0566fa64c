// What the two formatted-text converters (font-tag form and class form)
// share: reading one formatting code and recognising the server markers of
// user texts. Not for callers outside webgen/.
#pragma once

#include <cstdint>

enum WEB_PTC_KIND : int {
    WEB_PTC_END,    // the text ends inside the code (or at its code byte)
    WEB_PTC_BAD,    // a code whose length the code-length rule cannot give
    WEB_PTC_ATTR,   // bold, italic or underline on or off
    WEB_PTC_FACE,   // file face number (value; 0 means none)
    WEB_PTC_SIZE,   // percent of the text style's size (value)
    WEB_PTC_COLOUR, // COLORREF 0x00BBGGRR (value)
    WEB_PTC_SKIP,   // any other code: text variables, codes web output does not use
};

struct WEB_PTC_CODE {
    WEB_PTC_KIND kind;
    int len;       // bytes to step over (0 for END and BAD)
    uint32_t attr; // TXSTY_BOLD, TXSTY_ITALIC or TXSTY_UNDERLINE for ATTR
    int on;        // ATTR: 1 on, 0 off
    int32_t value; // FACE, SIZE, COLOUR
};

// The code whose 0xFF byte is at p. A face, size or colour code whose digits
// are not digits of their kind is SKIP.
WEB_PTC_CODE Web_ReadPtcCode(const char* p);

// At p: "_ANSWER_Q" followed by a digit, up to 3 further characters and "_".
// 0 when p does not start with "_ANSWER_Q"; 1 for a well-formed marker (len
// its length, number the decimal value of its leading digits, letterO set
// when the characters hold an "O" or "o"); -1 for "_ANSWER_Q" without such a
// number (number 0).
int Web_MatchAnswerMarker(const char* p, int* number, int* len, int* letterO);

// The length of marker when p starts with it, else 0.
int Web_MatchMarker(const char* p, const char* marker);
